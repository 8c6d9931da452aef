// The OpenCL plug-in module on the CPU OpenCL run time: every kernel against
// the CPU reference, its road to the renderer's textures, and the rules of
// its set-up. CTest runs each test in a process of its own, which the
// module's once-per-process set-up needs.
#include "support/OpenCLModuleFixture.h"

#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/ScratchFolder.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Marova;
using MarovaPluginTest::ComputeWaveField;
using MarovaPluginTest::SlopeFoamTolerance;
using MarovaPluginTest::WaveField;

namespace {

using OpenCLModuleTest = MarovaPluginTest::OpenCLModuleFixture;

// The query coordinate of the middle of cell x of n.
float Middle(int x, int n) { return (x + 0.5f) / n; }

float LargestMagnitude(const std::vector<float>& values)
{
    float largest = 0.0f;
    for (float v : values) largest = std::max(largest, std::fabs(v));
    return largest;
}

// A float RGBA texture of the size, filled with a marker value.
GLuint MakeTexture(int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<float> marker(4 * width * height, -7.0f);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, marker.data());
    return texture;
}

std::vector<float> ReadTexture(GLuint texture, int width, int height)
{
    std::vector<float> texels(4 * width * height);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    return texels;
}

} // namespace

TEST_F(OpenCLModuleTest, ResultsMatchTheCPUReferenceStepAfterStep)
{
    ASSERT_TRUE(SetUpModule(Parameters(FFTSetupParams::API_NONE, true, false)));
    const int nx = inputs_.nx, ny = inputs_.ny;
    // The table is rebuilt for the new depth and loop period of the last step.
    for (const float time : {0.5f, 3.25f, 40.0f}) {
        SCOPED_TRACE(time);
        inputs_.time = time;
        if (time == 40.0f) {
            inputs_.depth = 12.0f;
            inputs_.loopPeriod = 30.0f;
        }
        ASSERT_TRUE(Step(time == 0.5f));
        const WaveField expected = ComputeWaveField(inputs_);
        const float tolerance = 1e-5f * LargestMagnitude(expected.height);
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                const int i = y * nx + x;
                float dx = 0.0f, dz = 0.0f;
                openCL_->GetDisplacement(Middle(x, nx), Middle(y, ny), dx, dz, false);
                ASSERT_NEAR(openCL_->GetHeight(Middle(x, nx), Middle(y, ny), false), expected.height[i], tolerance)
                    << x << "," << y;
                ASSERT_NEAR(dx, inputs_.choppiness * expected.dx[i], tolerance) << x << "," << y;
                ASSERT_NEAR(dz, inputs_.choppiness * expected.dz[i], tolerance) << x << "," << y;
            }
        }
    }
}

TEST_F(OpenCLModuleTest, SprayComesFromTheFoamOfTheStepBefore)
{
    FFTSetupParams parameters = Parameters(FFTSetupParams::API_NONE, false, true);
    ASSERT_TRUE(SetUpModule(parameters));
    const int nx = inputs_.nx, ny = inputs_.ny;
    SprayPointVector points;

    // The foam copy is read before the step writes its foam: after the first
    // step it is still the zeros of the set-up.
    inputs_.time = 2.0f;
    const WaveField first = ComputeWaveField(inputs_);
    ASSERT_TRUE(Step(true));
    openCL_->GetSprayPoints(points, false);
    EXPECT_TRUE(points.empty());

    inputs_.time = 2.5f;
    const WaveField second = ComputeWaveField(inputs_);
    ASSERT_TRUE(Step(false));
    const int allocations = allocator_.allocations;
    openCL_->GetSprayPoints(points, false);
    EXPECT_GT(allocator_.allocations, allocations) << "the list grows through the factory's allocator";
    // Column by column, the cells whose foam of the first step lies above
    // the threshold, placed by the second step's fields.
    std::vector<SprayPoint> expected;
    for (int x = 0; x < nx; ++x) {
        for (int y = 0; y < ny; ++y) {
            const int i = y * nx + x;
            if (!(first.foam[i] > parameters.sprayThreshold)) continue;
            expected.push_back({x * inputs_.sizeX / nx + second.dx[i], y * inputs_.sizeY / ny + second.dz[i],
                                second.height[i]});
        }
    }
    ASSERT_GT(expected.size(), 10u) << "the threshold should pick some cells";
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        EXPECT_NEAR(points[p].x, expected[p].x, 1e-3) << p;
        EXPECT_NEAR(points[p].y, expected[p].y, 1e-3) << p;
        EXPECT_NEAR(points[p].height, expected[p].height, 1e-4) << p;
    }

    // Switched off, the list stays empty.
    openCL_->SetSprayEnabled(0);
    openCL_->GetSprayPoints(points, false);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(openCL_->GetHeight(0.5f, 0.5f, false) != 0.0f, true) << "spray keeps the results copy";
}

TEST_F(OpenCLModuleTest, TexturesReachOpenGLThroughHostMemory)
{
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << context.Error();
    const int nx = inputs_.nx, ny = inputs_.ny;
    // The platform here shares nothing with OpenGL, so the module takes the
    // road through host memory.
    ASSERT_TRUE(SetUpModule(Parameters(FFTSetupParams::API_OPENGL, false, false)));
    const GLuint displacement = MakeTexture(nx, ny), slopeFoam = MakeTexture(nx, ny);
    ASSERT_TRUE(openCL_->SetOutputTextures(displacement, slopeFoam));
    EXPECT_FALSE(openCL_->SetOutputTextures(0u, slopeFoam));

    ASSERT_TRUE(Step(true));
    // Nothing reaches the textures before the renderer's thread asks.
    EXPECT_EQ(ReadTexture(displacement, nx, ny)[0], -7.0f);
    const GLuint other = MakeTexture(4, 4);
    ASSERT_TRUE(openCL_->UpdateOutputTextures());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other) << "the renderer's binding is left as it was";

    const WaveField expected = ComputeWaveField(inputs_);
    const std::vector<float> displacementTexels = ReadTexture(displacement, nx, ny);
    const std::vector<float> slopeFoamTexels = ReadTexture(slopeFoam, nx, ny);
    const float tolerance = 1e-5f * LargestMagnitude(expected.height);
    int worstCell = -1;
    float worst = 0.0f;
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            const int i = y * nx + x;
            for (int c = 0; c < 4; ++c) {
                ASSERT_NEAR(displacementTexels[4 * i + c], expected.displacement[4 * i + c], tolerance)
                    << x << "," << y << " channel " << c;
                const float error = std::fabs(slopeFoamTexels[4 * i + c] - expected.slopeFoam[4 * i + c]);
                ASSERT_LE(error, SlopeFoamTolerance(expected, inputs_, x, y)) << x << "," << y << " channel " << c;
                if (error > worst) worst = error, worstCell = i;
            }
        }
    }
    EXPECT_GE(worstCell, 0) << "the normals and foam were compared";
    // Folding somewhere, else the foam test proves little.
    EXPECT_GT(*std::max_element(expected.foam.begin(), expected.foam.end()), 0.05f);

    // A second request without a new step copies nothing again.
    const std::vector<float> marker(4 * nx * ny, -7.0f);
    glBindTexture(GL_TEXTURE_2D, displacement);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, nx, ny, GL_RGBA, GL_FLOAT, marker.data());
    ASSERT_TRUE(openCL_->UpdateOutputTextures());
    EXPECT_EQ(ReadTexture(displacement, nx, ny)[0], -7.0f);
}

TEST_F(OpenCLModuleTest, OnlyOneObjectAProcessSetsUp)
{
    ASSERT_TRUE(SetUpModule(Parameters(FFTSetupParams::API_NONE, true, false)));
    openCL_->Cleanup();
    delete openCL_;
    openCL_ = factory_(&allocator_);
    EXPECT_FALSE(SetUpModule(Parameters(FFTSetupParams::API_NONE, true, false)))
        << "the platform cursor is not reset by Cleanup";
}

TEST_F(OpenCLModuleTest, AProcessThatEndsWithTheObjectSetUpPrintsNothing)
{
    // Kernels compiled afresh (pocl counts a compile's warnings on standard
    // error), and a process that exits without cleaning up (clFFT then
    // complains when it was left set up). The child process starts the test
    // again with the environment as it is here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TestSupport::ScratchFolder kernelCache("kernels");
    setenv("POCL_CACHE_DIR", kernelCache.Path().c_str(), 1);
    EXPECT_EXIT(
        {
            if (!SetUpModule(Parameters(FFTSetupParams::API_NONE, true, false)) || !Step(true)) std::exit(1);
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::IsEmpty());
}

TEST_F(OpenCLModuleTest, WithoutCopiesTheQueriesAnswerNothing)
{
    ASSERT_TRUE(SetUpModule(Parameters(FFTSetupParams::API_NONE, false, false)));
    ASSERT_TRUE(Step(true));
    float dx = 1.0f, dz = 1.0f;
    openCL_->GetDisplacement(0.3f, 0.6f, dx, dz, true);
    EXPECT_EQ(openCL_->GetHeight(0.3f, 0.6f, true), 0.0f);
    EXPECT_EQ(dx, 0.0f);
    EXPECT_EQ(dz, 0.0f);
    SprayPointVector points(2);
    openCL_->GetSprayPoints(points, false);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(openCL_->UpdateOutputTextures()) << "no textures to write";
}

TEST_F(OpenCLModuleTest, AKernelFileThatDoesNotBuildFailsWithItsLog)
{
    const TestSupport::ScratchFolder folder;
    folder.Write("FFTWaterModel.cl", "__kernel void ProcessWater(__global float* x) { x[0] = undefined_name; }\n");
    loader_ = std::make_unique<ResourceLoader>(folder.Path().c_str());
    // The module's debugger output is its own platform layer's: standard
    // error, which no hook of this program reaches.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SetUpModule(Parameters(FFTSetupParams::API_NONE, true, false)));
    const std::string output = testing::internal::GetCapturedStderr();
    const std::size_t heading = output.find("Program build failed. Build log follows:\n");
    ASSERT_NE(heading, std::string::npos) << output;
    EXPECT_NE(output.find("undefined_name", heading), std::string::npos) << output;
}

TEST_F(OpenCLModuleTest, AMissingKernelFileFailsTheSetUp)
{
    const TestSupport::ScratchFolder folder;
    loader_ = std::make_unique<ResourceLoader>(folder.Path().c_str());
    EXPECT_FALSE(SetUpModule(Parameters(FFTSetupParams::API_NONE, true, false)));
}

TEST_F(OpenCLModuleTest, APlanThatCannotBeBakedFailsTheSetUp)
{
    // clFFT has no radix 17.
    inputs_.nx = inputs_.ny = 17;
    EXPECT_FALSE(SetUpModule(Parameters(FFTSetupParams::API_NONE, true, false)));
    EXPECT_EQ(openCL_->GetHeight(0.5f, 0.5f, false), 0.0f);
    EXPECT_FALSE(Step(true));
}

TEST_F(OpenCLModuleTest, CompatibleWithOpenGLAndDirect3D11Only)
{
    for (int type = 0; type <= NO_RENDERER; ++type)
        EXPECT_EQ(isCompatible_(static_cast<RendererType>(type)), type <= OPENGL_BINDLESS || type == DIRECTX11)
            << type;
    // Direct3D objects cannot be shared here: a Direct3D 11 set-up fails.
    EXPECT_FALSE(SetUpModule(Parameters(FFTSetupParams::API_DIRECTX11, true, false)));
    EXPECT_FALSE(openCL_->SetOutputTextures(static_cast<ID3D11Texture2D*>(nullptr), nullptr));
}
