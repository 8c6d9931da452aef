// The particles of rain, snow and sleet: seeding in the shell around the
// camera, the effect range, the motion and respawning of a draw, the camera's
// motion added to the streaks, the streaks' view classes, the flakes'
// orientations, and what the two draw paths hand the renderer.
#include "support/InterceptedBackEnd.h"
#include "support/WeatherFixture.h"

#include "precipitation/OffsetTable.h"
#include "precipitation/Rain.h"
#include "precipitation/Sleet.h"
#include "precipitation/Snow.h"

#include <Welkara/Color.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/Renderer.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Welkara::Rain;
using Welkara::Sleet;
using Welkara::Snow;
using Welkara::Vector3;

const Welkara::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

class PrecipitationParticlesTest : public WelkaraTest::WeatherFixture {
protected:
    PrecipitationParticlesTest()
        : WeatherFixture("rain-max-particles = 900\nsnow-max-particles = 600\nsleet-max-particles = 600\n")
    {
    }

    // The per-particle path: a renderer without bindless instancing.
    void WithoutInstancing() { control_->results["HasBindlessTextures"] = 0; }

    // True when every particle lies between the radii around the centre.
    static bool AllInShell(const std::vector<Vector3>& points, const Vector3& centre, double inner, double outer)
    {
        for (const Vector3& p : points) {
            const double d = (p - centre).Length();
            if (d < inner - 1e-4 || d > outer + 1e-4) return false;
        }
        return !points.empty();
    }
    static std::vector<Vector3> Positions(const Welkara::WkVector<Vector3>& particles)
    {
        return std::vector<Vector3>(particles.begin(), particles.end());
    }
};

TEST_F(PrecipitationParticlesTest, SeedingFillsTheShellAroundTheCameraAndANewRangeSeedsAgain)
{
    const Vector3 eye(100, 50, -20);
    LookFrom(eye, eye + Vector3(0, 0, -1));
    Rain rain(&atmosphere_, eye, Stream());
    ASSERT_EQ(rain.GetParticles().size(), 900u);
    EXPECT_TRUE(AllInShell(Positions(rain.GetParticles()), eye, 0.5, 8.0));

    const std::vector<Vector3> seeded = Positions(rain.GetParticles());
    for (const auto& ignored : {std::pair<double, double>{4, 4}, {5, 2}, {0, 4}, {-1, 4}, {1, 0}, {0.5, 8}}) {
        rain.SetEffectRange(ignored.first, ignored.second, false, Camera());
        EXPECT_EQ(rain.GetNearClip(), 0.5) << ignored.first << " to " << ignored.second;
        EXPECT_EQ(Positions(rain.GetParticles()), seeded) << ignored.first << " to " << ignored.second;
    }
    rain.SetEffectRange(1.0, 4.0, true, Camera());
    EXPECT_TRUE(rain.GetUseDepthBuffer());
    EXPECT_TRUE(AllInShell(Positions(rain.GetParticles()), eye, 1.0, 4.0));
}

TEST(OffsetTable, AShellWithNoRoomLeavesTheTableAtTheCentre)
{
    Welkara::DefaultRandomNumberGenerator random;
    Welkara::OffsetTable table;
    table.Refill(&random, 0.5, 8.0);
    for (int i = 0; i < Welkara::OffsetTable::kEntries; i += 997) {
        const double d = table.At(i).Length();
        EXPECT_GE(d, 0.5 - 1e-6);
        EXPECT_LE(d, 8.0 + 1e-6);
    }
    // These would draw for ever.
    for (const auto& range : {std::pair<double, double>{8, 8}, {9, 8}, {-9, 8}, {0, 0}}) {
        table.Refill(&random, range.first, range.second);
        EXPECT_EQ(table.At(123), Vector3(0, 0, 0)) << range.first << " to " << range.second;
    }
}

TEST_F(PrecipitationParticlesTest, ADrawMovesDropsByTheirFallAndBringsBackThoseThatLeftTheShell)
{
    WithoutInstancing();
    Rain rain(&atmosphere_, Vector3(), Stream());
    rain.SetIntensity(30.0);
    const int count = rain.GetBinCount(0);
    ASSERT_GT(count, 10);
    const std::vector<Vector3> before = Positions(rain.GetParticles());
    const double t = 0.02;
    rain.Draw(t, kWhite, Camera());
    const std::vector<Vector3> after = Positions(rain.GetParticles());
    const double fall = rain.GetFallSpeed(0) * t;
    int moved = 0, respawned = 0;
    for (int j = 0; j < count; ++j) {
        const double d = before[j].Length();
        if (d >= 0.5 && d <= 8.0) {
            EXPECT_NEAR((after[j] - before[j] - Vector3(0, -fall, 0)).Length(), 0.0, 1e-12) << j;
            ++moved;
        }
    }
    EXPECT_EQ(moved, count) << "freshly seeded drops are all inside";

    // The camera jumps away: every drop is left behind and comes back around
    // it, shifted back by the step it is about to fall.
    const Vector3 eye(0, 0, -500);
    LookFrom(eye, eye + Vector3(0, 0, -1));
    rain.Draw(t, kWhite, Camera());
    const std::vector<Vector3> jumped = Positions(rain.GetParticles());
    for (int j = 0; j < count; ++j) {
        const double d = (jumped[j] - (eye - Vector3(0, -fall, 0))).Length();
        respawned += d >= 0.5 - 1e-4 && d <= 8.0 + 1e-4;
    }
    EXPECT_EQ(respawned, count);
}

TEST_F(PrecipitationParticlesTest, TheCameraMotionJoinsTheStreaksFromTheTenthStepOn)
{
    WithoutInstancing();
    Rain rain(&atmosphere_, Vector3(), Stream());
    rain.SetIntensity(10.0);
    // One metre east every 20 ms.
    for (int step = 1; step <= 12; ++step) {
        const Vector3 eye(step, 0, 0);
        LookFrom(eye, eye + Vector3(0, 0, -1));
        rain.Draw(0.02, kWhite, Camera());
        const Vector3 motion = rain.GetCameraMotion();
        if (step < 10) {
            EXPECT_EQ(motion, Vector3(0, 0, 0)) << step;
        } else {
            // The mean of (previous - now) / dt, over the step: -1 m.
            EXPECT_NEAR(motion.x, -1.0, 1e-9) << step;
            EXPECT_NEAR(motion.Length(), 1.0, 1e-9) << step;
        }
    }
}

TEST(RainStreaks, TheViewClassGrowsAsTheFallIsSeenEndOn)
{
    const Vector3 down(0, -1, 0);
    struct Case {
        double degrees; // between the fall and the view
        int viewClass;
    };
    for (const Case c : {Case{0, 4}, {9.9, 4}, {10.1, 3}, {29.9, 3}, {30.1, 2}, {49.9, 2}, {50.1, 1}, {69.9, 1},
                         {70.1, 0}, {90, 0}, {180, 4}, {149.5, 2}}) {
        const double a = c.degrees * 3.14159265358979 / 180.0;
        EXPECT_EQ(Welkara::StreakViewClass(down, Vector3(std::sin(a), -std::cos(a), 0)), c.viewClass) << c.degrees;
    }
    // Exactly cos 30 degrees is not above it.
    EXPECT_EQ(Welkara::StreakViewClass(Vector3(0, 1, 0), Vector3(0, 0.8660254037844386, 0.5000000000000001)), 2);
}

TEST_F(PrecipitationParticlesTest, EveryFlakeKeepsAnOrthonormalRightHandedOrientation)
{
    Snow snow(&atmosphere_, Vector3(), Stream());
    ASSERT_EQ(snow.GetParticles().size(), 600u);
    for (const Welkara::Matrix4& m : snow.GetParticles()) {
        Vector3 c[3];
        for (int k = 0; k < 3; ++k) c[k] = Vector3(m.elem[0][k], m.elem[1][k], m.elem[2][k]);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(c[k].Length(), 1.0, 1e-9);
        ASSERT_NEAR(c[0].Dot(c[1]), 0.0, 1e-9);
        ASSERT_NEAR(c[1].Dot(c[2]), 0.0, 1e-9);
        ASSERT_NEAR(c[0].Cross(c[1]).Dot(c[2]), 1.0, 1e-9);
        const double d = Vector3(m.elem[0][3], m.elem[1][3], m.elem[2][3]).Length();
        ASSERT_GE(d, 0.1 - 1e-4);
        ASSERT_LE(d, 10.0 + 1e-4);
    }
}

TEST_F(PrecipitationParticlesTest, ThePerParticlePathDrawsNoMoreThanItsShareAndOnlyWhatIsInView)
{
    WithoutInstancing();
    Welkara::Configuration::Set("rain-max-rendered-particles", "10");
    Rain capped(&atmosphere_, Vector3(), Stream());
    capped.SetIntensity(30.0);
    control_->calls.clear();
    capped.Draw(0.02, kWhite, Camera());
    EXPECT_EQ(control_->Count("DrawStrip"), 9 * 10);

    Welkara::Configuration::Set("rain-max-rendered-particles", "3000");
    Rain rain(&atmosphere_, Vector3(), Stream());
    rain.SetIntensity(30.0);
    control_->calls.clear();
    rain.Draw(0.02, kWhite, Camera());
    // Looking north through a 1.5 radian view, the drops behind and beside
    // the camera are left out.
    const int drawn = control_->Count("DrawStrip");
    EXPECT_GT(drawn, 900 / 10);
    EXPECT_LT(drawn, 900 / 2);
    EXPECT_EQ(control_->Count("PushAllState"), 0) << "the manager brackets the draws";
}

TEST_F(PrecipitationParticlesTest, SleetShowsSquarePelletsUntilTheCameraMotionStretchesThem)
{
    WithoutInstancing();
    // A square view through the camera's square projection: square pixels.
    Stream()->GetRenderer()->SetViewport(0, 0, 480, 480);
    WelkaraTest::InterceptedBackEnd backEnd;
    auto& seen = WelkaraTest::InterceptedBackEnd::Seen();
    auto scaleOfLastSize = [&]() {
        const std::array<float, 16>& m = seen.matricesByName.at("wk_scale");
        return std::make_pair(m[0], m[5]); // the diagonal: width, length
    };
    {
        Sleet still(&atmosphere_, Vector3(), Stream());
        still.SetIntensity(10.0);
        still.Draw(0.02, kWhite, Camera());
        const auto [width, length] = scaleOfLastSize();
        EXPECT_GT(width, 0.0f);
        EXPECT_FLOAT_EQ(width, length) << "the minimum size in both directions";
    }
    Welkara::Configuration::Set("sleet-streak-camera-coords", "yes");
    Sleet moving(&atmosphere_, Vector3(), Stream());
    moving.SetIntensity(10.0);
    for (int step = 1; step <= 10; ++step) {
        const Vector3 eye(0, 5.0 * step, 0);
        LookFrom(eye, eye + Vector3(0, 0, -1));
        moving.Draw(0.02, kWhite, Camera());
    }
    const auto [width, length] = scaleOfLastSize();
    EXPECT_NEAR(length, 5.0, 1e-5) << "the camera's own step";
    EXPECT_LT(width, length);
}

TEST_F(PrecipitationParticlesTest, InstancedRainWritesOneRecordPerDropWithItsImageAndColour)
{
    WelkaraTest::InterceptedBackEnd backEnd;
    control_->texturesFromFiles = true;
    Rain rain(&atmosphere_, Vector3(), Stream());
    ASSERT_TRUE(rain.IsInstanced());
    auto& seen = WelkaraTest::InterceptedBackEnd::Seen();
    auto* textures = seen.buffers["textures_buffer"];
    auto* records = seen.buffers["particles_buffer"];
    ASSERT_NE(textures, nullptr);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(textures->kind, 1);
    EXPECT_EQ(textures->bytes.size(), 50u * 8u);
    std::uint64_t handle = 0;
    std::memcpy(&handle, textures->bytes.data() + 7 * 8, 8);
    EXPECT_EQ(handle, reinterpret_cast<std::uintptr_t>(rain.GetStreakTexture(7)));
    EXPECT_EQ(records->bytes.size(), 3000u * 32u);

    rain.SetIntensity(30.0);
    rain.Draw(0.02, kWhite, Camera());
    ASSERT_EQ(seen.instancedDraws.size(), 9u);
    EXPECT_EQ(seen.instancedDraws.back(), rain.GetBinCount(8));
    // The last size's records: offsets from the camera, images of one view
    // class in up to ten groups, the size's alpha throughout.
    const int count = rain.GetBinCount(8);
    std::size_t start = 0;
    for (int i = 0; i < 8; ++i) start += static_cast<std::size_t>(rain.GetBinCount(i));
    int previousImage = -1, groups = 0;
    float alpha = -1.0f;
    for (int j = 0; j < count; ++j) {
        float offset[3], rgba[4];
        std::int32_t image = 0;
        std::memcpy(offset, records->bytes.data() + 32 * j, 12);
        std::memcpy(&image, records->bytes.data() + 32 * j + 12, 4);
        std::memcpy(rgba, records->bytes.data() + 32 * j + 16, 16);
        const Vector3& p = rain.GetParticles()[start + static_cast<std::size_t>(j)];
        ASSERT_NEAR(offset[1], p.y, 1e-5) << j;
        ASSERT_GE(image, 0);
        ASSERT_LT(image, 10) << "seen from the side: view class 0";
        if (image != previousImage) ++groups;
        ASSERT_GE(image, previousImage);
        previousImage = image;
        if (alpha < 0.0f) alpha = rgba[3];
        ASSERT_EQ(rgba[3], alpha);
    }
    EXPECT_EQ(groups, 10);
    EXPECT_NEAR(alpha, 2.0 * 5.0 * 0.001 / (rain.GetFallSpeed(8) * 0.02), 1e-6);
    ASSERT_EQ(seen.bindings.size(), 9u * 4u);
    EXPECT_EQ(std::vector<std::string>(seen.bindings.begin(), seen.bindings.begin() + 4),
              (std::vector<std::string>{"textures_buffer@2", "particles_buffer@1", "-particles_buffer@1",
                                        "-textures_buffer@2"}));
}

} // namespace
