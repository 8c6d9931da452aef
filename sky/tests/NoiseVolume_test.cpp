// The stratocumulus noise volume: its draws, its neighbourhood smoothing
// (clipped at the faces, never wrapped) and the statistics of the result.
#include "core/NoiseVolume.h"

#include <Welkara/DefaultRandomNumberGenerator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

namespace {

using Welkara::NoiseVolume;
constexpr int N = NoiseVolume::kSize;

// Answers each double draw from a function of the draw's index.
class ScriptedGenerator : public Welkara::RandomNumberGenerator {
public:
    explicit ScriptedGenerator(std::function<double(std::size_t)> value) : value_(std::move(value)) {}
    float UniformRandomFloat() override { return static_cast<float>(UniformRandomDouble()); }
    double UniformRandomDouble() override { return value_(draws_++); }
    int UniformRandomIntRange(unsigned a, unsigned) override { return static_cast<int>(a); }
    void Seed(int) override {}

    std::size_t Draws() const { return draws_; }

private:
    std::function<double(std::size_t)> value_;
    std::size_t draws_ = 0;
};

std::size_t Index(int x, int y, int z, int channel) { return ((std::size_t(z) * N + y) * N + x) * 3 + channel; }

TEST(NoiseVolumeTest, DrawsThreeDoublesPerVoxel)
{
    ScriptedGenerator generator([](std::size_t) { return 1.0; });
    NoiseVolume volume;
    ASSERT_TRUE(volume.Build(&generator));
    EXPECT_EQ(generator.Draws(), std::size_t(98304));
    for (std::size_t i = 0; i < NoiseVolume::kByteCount; ++i) ASSERT_EQ(volume.GetBytes()[i], 255) << i;
}

TEST(NoiseVolumeTest, NoGeneratorBuildsNothing)
{
    NoiseVolume volume;
    EXPECT_FALSE(volume.Build(nullptr));
    EXPECT_EQ(volume.GetBytes(), nullptr);
}

// One bright value in the green channel of voxel (0, 0, 0): each voxel then
// shows 255 / (number of voxels in its clipped neighbourhood), truncated.
TEST(NoiseVolumeTest, AveragesTheClippedNeighbourhoodWithoutWrapping)
{
    ScriptedGenerator generator([](std::size_t draw) { return draw == Index(0, 0, 0, 1) ? 1.0 : 0.0; });
    NoiseVolume volume;
    ASSERT_TRUE(volume.Build(&generator));
    const unsigned char* v = volume.GetBytes();

    EXPECT_EQ(v[Index(0, 0, 0, 1)], 255 / 8) << "a corner averages 8 voxels";
    EXPECT_EQ(v[Index(1, 0, 0, 1)], 255 / 12) << "an edge voxel averages 12";
    EXPECT_EQ(v[Index(1, 1, 0, 1)], 255 / 18) << "a face voxel averages 18";
    EXPECT_EQ(v[Index(1, 1, 1, 1)], 255 / 27) << "an interior voxel averages 27";
    EXPECT_EQ(v[Index(2, 0, 0, 1)], 0) << "beyond the neighbourhood";
    // Wrapping would reach the far faces.
    for (int far : {N - 1}) {
        EXPECT_EQ(v[Index(far, 0, 0, 1)], 0);
        EXPECT_EQ(v[Index(0, far, 0, 1)], 0);
        EXPECT_EQ(v[Index(0, 0, far, 1)], 0);
        EXPECT_EQ(v[Index(far, far, far, 1)], 0);
    }
    // Channels do not mix.
    EXPECT_EQ(v[Index(0, 0, 0, 0)], 0);
    EXPECT_EQ(v[Index(0, 0, 0, 2)], 0);
}

// Draw order is z, then y, then x fastest, three channels per voxel.
TEST(NoiseVolumeTest, DrawOrderRunsXFastest)
{
    const std::size_t target = Index(5, 6, 7, 2); // the 3rd draw of voxel (5, 6, 7)
    ScriptedGenerator generator([target](std::size_t draw) { return draw == target ? 1.0 : 0.0; });
    NoiseVolume volume;
    ASSERT_TRUE(volume.Build(&generator));
    EXPECT_EQ(volume.GetBytes()[Index(5, 6, 7, 2)], 255 / 27);
    EXPECT_EQ(volume.GetBytes()[Index(7, 6, 5, 2)], 0);
}

// With the library generator the bytes behave like the mean of 27 uniform
// values: centred on 127, spread about 255 / sqrt(12 * 27), and neighbours
// share two thirds of their samples.
TEST(NoiseVolumeTest, StatisticsOfTheSmoothedNoise)
{
    Welkara::DefaultRandomNumberGenerator generator;
    NoiseVolume volume;
    ASSERT_TRUE(volume.Build(&generator));
    const unsigned char* v = volume.GetBytes();

    for (int c = 0; c < 3; ++c) {
        double sum = 0.0, sumSquares = 0.0, products = 0.0;
        int count = 0, pairs = 0;
        for (int z = 1; z < N - 1; ++z)
            for (int y = 1; y < N - 1; ++y)
                for (int x = 1; x < N - 1; ++x) {
                    const double a = v[Index(x, y, z, c)];
                    sum += a;
                    sumSquares += a * a;
                    ++count;
                }
        const double mean = sum / count;
        const double deviation = std::sqrt(sumSquares / count - mean * mean);
        EXPECT_NEAR(mean, 127.0, 2.0) << "channel " << c;
        EXPECT_NEAR(deviation, 255.0 / std::sqrt(12.0 * 27.0), 1.5) << "channel " << c;

        for (int z = 1; z < N - 1; ++z)
            for (int y = 1; y < N - 1; ++y)
                for (int x = 1; x < N - 2; ++x) {
                    products += (v[Index(x, y, z, c)] - mean) * (v[Index(x + 1, y, z, c)] - mean);
                    ++pairs;
                }
        EXPECT_NEAR(products / pairs / (deviation * deviation), 18.0 / 27.0, 0.08) << "channel " << c;
    }
}

TEST(NoiseVolumeTest, SameSeedSameVolume)
{
    Welkara::DefaultRandomNumberGenerator a, b;
    NoiseVolume first, second;
    ASSERT_TRUE(first.Build(&a));
    ASSERT_TRUE(second.Build(&b));
    EXPECT_EQ(0, std::memcmp(first.GetBytes(), second.GetBytes(), NoiseVolume::kByteCount));
}

} // namespace
