// The IPP plug-in module as built: its factory and allocator hand-over, and
// its transforms against the CPU back-end.
#include "support/PluginModule.h"

#include <Marova/IFFTIPP.h>

#include "fft/FFTCPU.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <complex>
#include <random>
#include <vector>

using namespace Marova;
using MarovaPluginTest::CountingAllocator;
using MarovaPluginTest::PluginModule;

namespace {

class IPPModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module_.IsOpen()) << module_.Error();
        factory_ = module_.Find<GetIFFTIPPFunction>(kGetIFFTIPPExport);
        ASSERT_NE(factory_, nullptr);
    }

    PluginModule module_{"MarovaIPP"};
    GetIFFTIPPFunction factory_ = nullptr;
};

// A spectrum as the water model hands the back-ends: centred, so the
// field it stands for is the centring sign times the transform. Made from a
// known real field g: the full spectrum is g's forward transform, whose
// unnormalised inverse is nx * ny * g.
struct KnownSpectrum {
    KnownSpectrum(int nx, int ny, unsigned seed) : nx(nx), ny(ny), field(nx * ny), full(nx * ny), half(ny * (nx / 2 + 1))
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (float& v : field) v = value(random);
        for (int i = 0; i < nx * ny; ++i) full[i] = field[i];
        fftwf_plan plan = fftwf_plan_dft_2d(ny, nx, reinterpret_cast<fftwf_complex*>(full.data()),
                                            reinterpret_cast<fftwf_complex*>(full.data()), FFTW_FORWARD, FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x <= nx / 2; ++x) half[y * (nx / 2 + 1) + x] = full[y * nx + x];
    }
    // The output every back-end should give for this spectrum.
    float Expected(int x, int y) const { return ((x + y) % 2 ? -1.0f : 1.0f) * nx * ny * field[y * nx + x]; }

    int nx, ny;
    std::vector<float> field;
    std::vector<std::complex<float>> full;
    std::vector<std::complex<float>> half;
};

} // namespace

TEST_F(IPPModuleTest, TransformsLikeTheCPUBackEnd)
{
    IFFTIPP* ipp = factory_(nullptr);
    ASSERT_NE(ipp, nullptr);
    // Oblong, so rows and columns cannot be swapped unnoticed.
    const int nx = 64, ny = 32;
    ASSERT_TRUE(ipp->Setup(nx, ny, 3, nullptr));
    FFTCPU cpu;
    ASSERT_TRUE(cpu.Setup(nx, ny, 3, nullptr, false, false));

    const KnownSpectrum spectra[3] = {{nx, ny, 1}, {nx, ny, 2}, {nx, ny, 3}};
    std::vector<float> ippFields[3], cpuFields[3];
    const std::complex<float>* halves[3];
    const std::complex<float>* fulls[3];
    float* ippOut[3];
    float* cpuOut[3];
    for (int f = 0; f < 3; ++f) {
        ippFields[f].assign(nx * ny, 0.0f);
        cpuFields[f].assign(nx * ny, 0.0f);
        halves[f] = spectra[f].half.data();
        fulls[f] = spectra[f].full.data();
        ippOut[f] = ippFields[f].data();
        cpuOut[f] = cpuFields[f].data();
    }
    ASSERT_TRUE(ipp->InverseTransform2D(halves, ippOut, 3));
    ASSERT_TRUE(cpu.InverseTransform2D(fulls, cpuOut, 3));
    for (int f = 0; f < 3; ++f) {
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                const float expected = spectra[f].Expected(x, y);
                ASSERT_NEAR(ippFields[f][y * nx + x], expected, 2e-3f) << f << ": " << x << "," << y;
                ASSERT_NEAR(ippFields[f][y * nx + x], cpuFields[f][y * nx + x], 2e-3f) << f << ": " << x << "," << y;
            }
        }
    }
    ipp->Cleanup();
    delete ipp;
}

TEST_F(IPPModuleTest, CountZeroTouchesNothingAndAFailingFieldStopsTheBatch)
{
    IFFTIPP* ipp = factory_(nullptr);
    ASSERT_TRUE(ipp->Setup(16, 16, 3, nullptr));
    const KnownSpectrum spectrum(16, 16, 5);
    std::vector<float> fields[3] = {std::vector<float>(256, 7.0f), std::vector<float>(256, 7.0f),
                                    std::vector<float>(256, 7.0f)};
    float* outputs[3] = {fields[0].data(), fields[1].data(), fields[2].data()};
    EXPECT_TRUE(ipp->InverseTransform2D(nullptr, nullptr, 0));

    // The second input is missing: the first is done, the third left alone.
    const std::complex<float>* inputs[3] = {spectrum.half.data(), nullptr, spectrum.half.data()};
    EXPECT_FALSE(ipp->InverseTransform2D(inputs, outputs, 3));
    EXPECT_NEAR(fields[0][17], spectrum.Expected(1, 1), 1e-3f);
    EXPECT_EQ(fields[2], std::vector<float>(256, 7.0f));
    ipp->Cleanup();
    delete ipp;
}

TEST_F(IPPModuleTest, SizesThatAreNotPowersOfTwoAreRefused)
{
    // Truncated orders would transform a smaller image over the full rows.
    for (const auto& size : {std::pair<unsigned, unsigned>{48, 32}, {32, 24}, {0, 16}}) {
        IFFTIPP* ipp = factory_(nullptr);
        EXPECT_FALSE(ipp->Setup(size.first, size.second, 1, nullptr)) << size.first << "x" << size.second;
        std::vector<float> field(16);
        float* outputs[1] = {field.data()};
        const std::complex<float> input[16] = {};
        const std::complex<float>* inputs[1] = {input};
        EXPECT_FALSE(ipp->InverseTransform2D(inputs, outputs, 1));
        ipp->Cleanup();
        delete ipp;
    }
}

TEST_F(IPPModuleTest, ObjectsComeFromTheFactorysAllocator)
{
    CountingAllocator allocator;
    IFFTIPP* ipp = factory_(&allocator);
    ASSERT_NE(ipp, nullptr);
    EXPECT_EQ(allocator.allocations, 1);
    ipp->Cleanup(); // right after construction: nothing to free
    delete ipp;
    EXPECT_EQ(allocator.frees, 1);

    allocator.fail = true;
    EXPECT_EQ(factory_(&allocator), nullptr);

    // Null: the module's own heap allocator, also for deletion.
    IFFTIPP* own = factory_(nullptr);
    ASSERT_NE(own, nullptr);
    delete own;
    EXPECT_EQ(allocator.frees, 1);
}
