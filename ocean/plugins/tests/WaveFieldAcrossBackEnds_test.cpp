// One sea on the CPU back-end, the IPP module and the OpenCL module (chosen
// by the ocean library's own factory for an OpenGL renderer, on a CPU device
// too): the same seed and settings give the same heights, displacements,
// slopes and foam, and the same height queries (the modules' own and the
// water model's), step after step. Then the fallback when the OpenCL module
// cannot be set up.
#include "support/BackEndScene.h"
#include "support/WaveFieldReference.h"

#include "common/WaveFieldQueries.h"

#include <Marova/Configuration.h>

#include "fft/FFT.h"
#include "environment/SeaFrameAt.h"
#include "fft/FFTOpenCL.h"
#include "grid/ProjectedGrid.h"

#include "support/FFTPluginFolder.h"
#include <TestSupport/MessageCapture.h>
#include <TestSupport/PngFile.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Marova;
using MarovaPluginTest::BackEndScene;
using MarovaPluginTest::FieldArrays;

namespace {

constexpr const char* kOpenCLName = "OpenCL clAMDFFT";
constexpr const char* kIPPName = "Intel Integrated Performance Primitives";

// The reference's view of a CPU-road field, for the conditioning of the
// slope and foam comparisons.
MarovaPluginTest::WaveField AsWaveField(const FieldArrays& arrays, float choppiness)
{
    MarovaPluginTest::WaveField field;
    const std::size_t cells = arrays.displacement.size() / 3;
    for (std::size_t i = 0; i < cells; ++i) {
        field.dx.push_back(arrays.displacement[3 * i] / choppiness);
        field.dz.push_back(arrays.displacement[3 * i + 1] / choppiness);
        field.height.push_back(arrays.displacement[3 * i + 2]);
        field.foam.push_back(arrays.slopeFoam[4 * i + 3]);
    }
    return field;
}

struct Comparison {
    int n;
    float sizeX, sizeY, choppiness;
    const FieldArrays& expected;
    float heightScale = 0.0f;
    MarovaPluginTest::WaveField field;
    MarovaPluginTest::WaveFieldInputs inputs;

    Comparison(int n, float size, float choppiness, const FieldArrays& expected)
        : n(n), sizeX(size), sizeY(size), choppiness(choppiness), expected(expected)
    {
        field = AsWaveField(expected, choppiness);
        for (float h : field.height) heightScale = std::max(heightScale, std::fabs(h));
        inputs.nx = inputs.ny = n;
        inputs.sizeX = inputs.sizeY = size;
    }

    // displacement: three or four floats a cell (dx, dz, h[, 1]); slopeFoam:
    // four.
    void Check(const std::vector<float>& displacement, int stride, const std::vector<float>& slopeFoam,
               const char* what) const
    {
        const float tolerance = 2e-5f * heightScale;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const int i = y * n + x;
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(displacement[stride * i + c], expected.displacement[3 * i + c], tolerance)
                        << what << " displacement " << c << " at " << x << "," << y;
                const float slopeTolerance = MarovaPluginTest::SlopeFoamTolerance(field, inputs, x, y);
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(slopeFoam[4 * i + c], expected.slopeFoam[4 * i + c], slopeTolerance)
                        << what << " slope-foam " << c << " at " << x << "," << y;
            }
        }
    }
};

class WaveFieldAcrossBackEnds : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!scene_.Create({"MarovaIPP", "MarovaOpenCL"})) GTEST_SKIP() << scene_.Error();
        // The factory keeps the OpenCL module even where its device is the
        // CPU (pocl here), and the IPP module however fast the CPU
        // transforms are.
        Configuration::Set("fft-skip-cpu-devices", "no");
        Configuration::Set("fft-time-ipp", "no");
    }
    BackEndScene scene_;
    TestSupport::MessageCapture messages_;
};

} // namespace

TEST_P(WaveFieldAcrossBackEnds, CPUIPPAndOpenCLGiveOneSea)
{
    const int n = GetParam();
    scene_.UseGrid(n);
    Configuration::Set("fft-force-cpu", "yes");
    const auto cpu = scene_.MakeModel(false);
    Configuration::Set("fft-force-cpu", "no");
    const auto ipp = scene_.MakeModel(true);
    const auto openCL = scene_.MakeModel(false);
    ASSERT_TRUE(cpu && ipp && openCL) << messages_.DebugText();
    ASSERT_STREQ(ipp->GetFFTName(), kIPPName);
    ASSERT_STREQ(openCL->GetFFTName(), kOpenCLName) << messages_.DebugText();

    const unsigned int displacement = MarovaPluginTest::MakeTextureRGBA(n, n);
    const unsigned int slopeFoam = MarovaPluginTest::MakeTextureRGBA(n, n);
    ASSERT_TRUE(openCL->GetFFT()->SetOutputTextures(displacement, slopeFoam));

    float sizeX = 0.0f, sizeY = 0.0f;
    cpu->GetGridSize(sizeX, sizeY);
    ProjectedGrid grid(false);
    ASSERT_TRUE(grid.Initialize(scene_.GetEnvironment(), JONSWAP, 64, 64));
    for (const double time : {1.0, 1.5, 9.0}) {
        SCOPED_TRACE("time " + std::to_string(time));
        ASSERT_TRUE(cpu->Update(time, SeaFrameAt(*scene_.GetEnvironment(), nullptr)));
        ASSERT_TRUE(ipp->Update(time, SeaFrameAt(*scene_.GetEnvironment(), nullptr)));
        ASSERT_TRUE(openCL->Update(time, SeaFrameAt(*scene_.GetEnvironment(), nullptr)));
        ASSERT_TRUE(openCL->PrepShaders(time, nullptr, nullptr));

        const FieldArrays expected = MarovaPluginTest::ArraysOf(*cpu);
        const Comparison comparison(n, sizeX, cpu->GetChoppiness(), expected);
        const FieldArrays ippArrays = MarovaPluginTest::ArraysOf(*ipp);
        ASSERT_NO_FATAL_FAILURE(comparison.Check(ippArrays.displacement, 3, ippArrays.slopeFoam, "IPP"));
        ASSERT_NO_FATAL_FAILURE(comparison.Check(MarovaPluginTest::ReadTextureRGBA(displacement, n, n), 4,
                                                 MarovaPluginTest::ReadTextureRGBA(slopeFoam, n, n), "OpenCL"));

        // The ocean's height query answers the same on every module: the
        // height of the water carried sideways onto the point.
        float largestDifference = 0.0f;
        for (double x = 3.3; x < sizeX; x += sizeX / 23.0) {
            for (double y = 1.7; y < sizeY; y += sizeY / 19.0) {
                const Vector3 point(x, y, 0.0);
                Vector3 normal;
                const float expectedHeight = cpu->GetHeight(point, &grid, normal, true, nullptr);
                for (FFTWaterModel* module : {ipp.get(), openCL.get()}) {
                    const float height = module->GetHeight(point, &grid, normal, true, nullptr);
                    largestDifference = std::max(largestDifference, std::fabs(height - expectedHeight));
                }
            }
        }
        EXPECT_LT(largestDifference, 2e-5f * comparison.heightScale) << "as close as the fields";

        // Height queries from the module's copies against the CPU road's
        // heights, between cells and on them.
        std::vector<float> heights(comparison.field.height);
        for (const float u : {0.0f, 0.3141f, 0.5f, 0.99f}) {
            for (const float v : {0.0f, 0.7071f, 0.25f}) {
                const float expectedHeight = Plugin::SampleField(heights.data(), n, n, u, v, true);
                EXPECT_NEAR(openCL->GetFFT()->GetHeight(u, v, true), expectedHeight, 2e-5f * comparison.heightScale)
                    << u << "," << v;
            }
        }
    }
    EXPECT_FALSE(messages_.DebugContains("failed")) << messages_.DebugText();

    // To look at: the OpenCL module's normals as colours, foam in white.
    const std::vector<float> texels = MarovaPluginTest::ReadTextureRGBA(slopeFoam, n, n);
    std::vector<std::uint8_t> picture(4 * static_cast<std::size_t>(n) * n, 255);
    for (std::size_t i = 0; i < picture.size() / 4; ++i)
        for (int c = 0; c < 3; ++c)
            picture[4 * i + c] = texels[4 * i + 3] > 0.3f ? 255 : static_cast<std::uint8_t>(127.5f * (texels[4 * i + c] + 1.0f));
    TestSupport::SavePng(TestSupport::ScratchFolder("pictures").Path() + "opencl-slope-foam.png", n, n, picture);
}

INSTANTIATE_TEST_SUITE_P(GridSizes, WaveFieldAcrossBackEnds, testing::Values(64, 256, 512));

TEST_F(WaveFieldAcrossBackEnds, WhenOpenCLCannotSetUpIPPTakesOverWithTheSameSea)
{
    const int n = 64;
    scene_.UseGrid(n);
    const std::string openCLPath = scene_.ModulePath("MarovaOpenCL");
    // A back-end made first takes the process's one OpenCL set-up.
    ASSERT_TRUE(FFTOpenCL::LoadDLL(scene_.GetEnvironment()->GetResourceLoader()));
    auto first = std::make_unique<FFTOpenCL>();
    ASSERT_TRUE(first->Setup(n, n, 3, scene_.GetEnvironment(), false, false));

    Configuration::Set("fft-force-cpu", "yes");
    const auto cpu = scene_.MakeModel(false);
    Configuration::Set("fft-force-cpu", "no");
    messages_.debug.clear();
    const auto fallback = scene_.MakeModel(false);
    ASSERT_TRUE(fallback);
    EXPECT_STREQ(fallback->GetFFTName(), kIPPName);
    EXPECT_TRUE(messages_.DebugContains("MAROVA: (INFO) Using FFTOpenCL")) << messages_.DebugText();
    EXPECT_TRUE(messages_.DebugHas("MAROVA: IFFTOpenCL::Setup failed.\n")) << messages_.DebugText();
    EXPECT_TRUE(messages_.DebugHas("MAROVA: FFT::Setup failed; falling back to the IPP implementation.\n"));

    // The failed back-end went; the first one still holds the module.
    EXPECT_TRUE(MarovaTest::ModuleIsLoaded(openCLPath));
    first.reset();
    EXPECT_FALSE(MarovaTest::ModuleIsLoaded(openCLPath)) << "unloaded with its last back-end";

    ASSERT_TRUE(cpu->Update(2.0, SeaFrameAt(*scene_.GetEnvironment(), nullptr)));
    ASSERT_TRUE(fallback->Update(2.0, SeaFrameAt(*scene_.GetEnvironment(), nullptr)));
    float sizeX = 0.0f, sizeY = 0.0f;
    cpu->GetGridSize(sizeX, sizeY);
    const FieldArrays expected = MarovaPluginTest::ArraysOf(*cpu);
    const FieldArrays arrays = MarovaPluginTest::ArraysOf(*fallback);
    const Comparison comparison(n, sizeX, cpu->GetChoppiness(), expected);
    comparison.Check(arrays.displacement, 3, arrays.slopeFoam, "fallback");
}
