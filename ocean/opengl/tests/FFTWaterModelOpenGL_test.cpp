// The FFT water model on OpenGL: the wave field's textures and their upload
// every frame, the water uniforms, and the per-camera height-map copy.
#include "opengl/water/FFTWaterModelOpenGL.h"
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "support/OceanScene.h"
#include "support/RecordingStream.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>

#include "opengl/base/EnvironmentOpenGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

class FFTWaterModelOpenGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }
    FFTWaterModelOpenGL* Water() { return dynamic_cast<FFTWaterModelOpenGL*>(scene_.GetOcean()->GetWaterModel()); }
    ProjectedGridOpenGL* Grid() { return dynamic_cast<ProjectedGridOpenGL*>(scene_.GetOcean()->GetProjectedGrid()); }

    // Heights (blue channel) of the displacement texture as uploaded.
    std::vector<float> UploadedHeights()
    {
        FFTWaterModelOpenGL* water = Water();
        std::vector<float> texels(static_cast<std::size_t>(water->GetDimensionX()) * water->GetDimensionY() * 4);
        glBindTexture(GL_TEXTURE_2D, water->GetDisplacementTexture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
        std::vector<float> heights;
        for (std::size_t i = 2; i < texels.size(); i += 4) heights.push_back(texels[i]);
        return heights;
    }

    OceanScene scene_;
};

double Variance(const std::vector<float>& values)
{
    double sum = 0.0, squares = 0.0;
    for (float v : values) {
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    const double mean = sum / values.size();
    return squares / values.size() - mean * mean;
}

TEST_F(FFTWaterModelOpenGLTest, TexturesAreHandedOutSlopeFoamFirst)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    void* slopeFoam = nullptr;
    void* displacement = nullptr;
    Water()->GetTextures(slopeFoam, displacement);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slopeFoam), Water()->GetSlopeFoamTexture());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(displacement), Water()->GetDisplacementTexture());

    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, Water()->GetSlopeFoamTexture());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGBA32F);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &format);
    EXPECT_EQ(format, GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(FFTWaterModelOpenGLTest, EachPreparationUploadsBothFieldsAndSetsTheSamplers)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    Camera* camera = scene_.GetEnvironment()->GetDefaultCamera();
    EffectContainerGL* container = Grid()->GetEffectContainer(&stream, camera);
    const int nx = Water()->GetDimensionX(), ny = Water()->GetDimensionY();

    ASSERT_TRUE(Water()->PrepGridShaders(2.0, container, camera));
    auto upload = [](int level, int width, int height, GLenum format) {
        return "TexSubImage2D " + std::to_string(GL_TEXTURE_2D) + " " + std::to_string(level) + " 0 0 " +
               std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(format) + " " +
               std::to_string(GL_FLOAT);
    };
    std::vector<std::string> uploads{upload(0, nx, ny, GL_RGB), upload(0, nx, ny, GL_RGBA)};
    const bool builtLevels =
        EnvironmentGL::Get(scene_.GetEnvironment())->GetCapabilities()->UploadsBuiltMipLevels();
    // A rasterizer on the host takes the slope-foam levels built; a GPU
    // generates them.
    for (int level = 1, w = nx, h = ny; builtLevels && (w > 1 || h > 1); ++level) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        uploads.push_back(upload(level, w, h, GL_RGBA));
    }
    EXPECT_EQ(stream.With("TexSubImage2D"), uploads);
    EXPECT_EQ(stream.With("ActiveTexture"), (std::vector<std::string>{"ActiveTexture " + std::to_string(GL_TEXTURE2),
                                                                      "ActiveTexture " + std::to_string(GL_TEXTURE3)}));
    EXPECT_EQ(stream.With("GenerateMipmap"),
              builtLevels ? std::vector<std::string>{}
                             : std::vector<std::string>{"GenerateMipmap " + std::to_string(GL_TEXTURE_2D)});
    // Samplers are plain uniforms even with a parameter block.
    std::vector<std::string> samplers = stream.With("Uniform1i");
    ASSERT_EQ(samplers.size(), 2u);
    EXPECT_EQ(samplers[0].substr(samplers[0].rfind(' ')), " 2");
    EXPECT_EQ(samplers[1].substr(samplers[1].rfind(' ')), " 3");
    EXPECT_EQ(Water()->GetRecordCount(), 1u);
}

TEST_F(FFTWaterModelOpenGLTest, OnAHostRasterizerEachNewFieldGoesIntoASlopeFoamTextureMadeAnew)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    if (!EnvironmentGL::Get(scene_.GetEnvironment())->GetCapabilities()->UploadsBuiltMipLevels())
        GTEST_SKIP() << "a GPU driver's texture takes each field in place";
    Camera* camera = scene_.GetEnvironment()->GetDefaultCamera();
    // The environment's own stream: the commands go out at once.
    EffectContainerGL* container = Grid()->GetEffectContainer(nullptr, camera);
    // The program's uniforms are set as the grid's draw sets them.
    GLFunctions().glUseProgram(container->GetProgram());
    auto handedOut = [&] {
        void* slopeFoam = nullptr;
        void* displacement = nullptr;
        Water()->GetTextures(slopeFoam, displacement);
        return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(slopeFoam));
    };

    scene_.GetOcean()->UpdateSimulation(2.0, nullptr);
    ASSERT_TRUE(Water()->PrepGridShaders(2.0, container, camera));
    const GLuint first = Water()->GetSlopeFoamTexture();
    EXPECT_EQ(handedOut(), first);
    // A second preparation of the same field keeps the texture.
    ASSERT_TRUE(Water()->PrepGridShaders(2.0, container, camera));
    EXPECT_EQ(Water()->GetSlopeFoamTexture(), first);

    // A new field: a new texture, handed out in place of the old, which is
    // gone; the displacement texture stays.
    const GLuint displacement = Water()->GetDisplacementTexture();
    scene_.GetOcean()->UpdateSimulation(3.0, nullptr);
    ASSERT_TRUE(Water()->PrepGridShaders(3.0, container, camera));
    const GLuint second = Water()->GetSlopeFoamTexture();
    EXPECT_NE(second, first);
    EXPECT_EQ(handedOut(), second);
    EXPECT_EQ(Water()->GetDisplacementTexture(), displacement);
    EXPECT_EQ(glIsTexture(first), GL_FALSE);
    GLint bound = 0;
    GLFunctions().glActiveTexture(GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), second);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FFTWaterModelOpenGLLevels, SlopeFoamLevelsAreThoseTheDriverGenerates)
{
    // Across frames, for both renderer types, square and oblong (down to
    // levels one texel wide).
    struct Case {
        RendererType type;
        int nx, ny;
    };
    for (const Case& c : {Case{OPENGL_LEGACY, 64, 64}, Case{OPENGL_CORE_A, 32, 64}}) {
        SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny));
        OceanScene scene;
        if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
        ASSERT_TRUE(scene.InitializeEnvironment(c.type));
        Configuration::Set("fft-grid-dimension-x", std::to_string(c.nx).c_str());
        Configuration::Set("fft-grid-dimension-y", std::to_string(c.ny).c_str());
        scene.SetWind(12.0);
        ASSERT_TRUE(scene.CreateOcean());
        auto* water = dynamic_cast<FFTWaterModelOpenGL*>(scene.GetOcean()->GetWaterModel());
        auto* grid = dynamic_cast<ProjectedGridOpenGL*>(scene.GetOcean()->GetProjectedGrid());
        Camera* camera = scene.GetEnvironment()->GetDefaultCamera();
        EffectContainerGL* container = grid->GetEffectContainer(nullptr, camera);
        // Every level of the texture, row by row.
        auto levels = [&] {
            std::vector<std::vector<float>> texels;
            glBindTexture(GL_TEXTURE_2D, water->GetSlopeFoamTexture());
            for (int level = 0, w = 0, h = 0; w != 1 || h != 1; ++level) {
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
                if (w < 1 || h < 1) break;
                texels.emplace_back(static_cast<std::size_t>(w) * h * 4);
                glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, texels.back().data());
            }
            return texels;
        };
        for (double time : {2.0, 7.5}) {
            scene.GetOcean()->UpdateSimulation(time, nullptr);
            // The program's uniforms are set as the grid's draw sets them.
            GLFunctions().glUseProgram(container->GetProgram());
            ASSERT_TRUE(water->PrepGridShaders(time, container, camera));
            // As prepared, then as the driver generates them from the same
            // first level.
            const std::vector<std::vector<float>> prepared = levels();
            GLFunctions().glGenerateMipmap(GL_TEXTURE_2D);
            const std::vector<std::vector<float>> generated = levels();
            ASSERT_EQ(prepared.size(), static_cast<std::size_t>(std::log2(std::max(c.nx, c.ny))) + 1);
            ASSERT_EQ(prepared.size(), generated.size());
            for (std::size_t level = 0; level < prepared.size(); ++level) {
                ASSERT_EQ(prepared[level].size(), generated[level].size());
                for (std::size_t i = 0; i < prepared[level].size(); ++i)
                    ASSERT_NEAR(prepared[level][i], generated[level][i], 1e-6) << "level " << level << ", value " << i;
            }
            // Waves: the normals lean on the second level.
            std::vector<float> leanX;
            for (std::size_t i = 0; i < prepared[1].size(); i += 4) leanX.push_back(prepared[1][i]);
            EXPECT_GT(Variance(leanX), 1e-4);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(FFTWaterModelOpenGLTest, WaterValuesLandInTheParameterBlock)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("fft-grid-size-x", "600");
    Configuration::Set("fft-grid-size-y", "400");
    ASSERT_TRUE(scene_.CreateOcean());
    Camera* camera = scene_.GetEnvironment()->GetDefaultCamera();
    EffectContainerGL* container = Grid()->GetEffectContainer(nullptr, camera);
    ASSERT_NE(container->GetParameterBlock(), nullptr);
    ASSERT_TRUE(Water()->PrepGridShaders(2.5, container, camera));

    const std::uint8_t* block = container->GetParameterBlock()->GetSystemCopy();
    auto at = [&](const char* name, int component) {
        const int offset = OpenGLUtils::GetUniformOffset(container->GetProgram(), name);
        EXPECT_GE(offset, 0) << name;
        float value = 0.0f;
        std::memcpy(&value, block + offset + 4 * component, sizeof value);
        return value;
    };
    EXPECT_FLOAT_EQ(at("marv_time", 0), 2.5f);
    EXPECT_FLOAT_EQ(at("marv_textureSize", 0), 600.0f);
    EXPECT_FLOAT_EQ(at("marv_textureSize", 1), 400.0f);
}

TEST_F(FFTWaterModelOpenGLTest, FramesAtDifferentTimesDifferOnlyWhereTheWaterIs)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.DrawFrame(1.0);
    const std::vector<std::uint8_t> first = scene_.Pixels();
    scene_.DrawFrame(3.5);
    const std::vector<std::uint8_t> second = scene_.Pixels();

    int changedBelow = 0, changedAbove = 0;
    const int band = OceanScene::kHeight * 2 / 5;
    for (int y = 0; y < OceanScene::kHeight; ++y) {
        for (int x = 0; x < OceanScene::kWidth; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * OceanScene::kWidth + x) * 4;
            const bool changed = first[i] != second[i] || first[i + 1] != second[i + 1] || first[i + 2] != second[i + 2];
            if (y < band) changedBelow += changed;
            if (y >= OceanScene::kHeight - band) changedAbove += changed;
        }
    }
    EXPECT_GT(changedBelow, band * OceanScene::kWidth / 4);
    EXPECT_EQ(changedAbove, 0);
}

TEST_F(FFTWaterModelOpenGLTest, StrongerWindRaisesRougherWater)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.SetWind(4.0);
    scene_.DrawFrame(5.0);
    const double calm = Variance(UploadedHeights());
    scene_.SetWind(16.0);
    scene_.DrawFrame(5.1);
    const double rough = Variance(UploadedHeights());
    EXPECT_GT(calm, 0.0);
    EXPECT_GT(rough, 4.0 * calm);
}

class HeightMapCopyTest : public FFTWaterModelOpenGLTest {
protected:
    // A 4 x 4 height map of value 10 * column + row, mapped onto x and z in [0, 40).
    void MakeHeightMap()
    {
        std::vector<float> heights(16);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) heights[row * 4 + column] = 10.0f * column + row;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 4, 4, 0, GL_RED, GL_FLOAT, heights.data());
        worldToTexture_ = Matrix4(1.0 / 40, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 40, 0, 0, 0, 0, 0, 1);
    }
    void TearDown() override
    {
        if (texture_) glDeleteTextures(1, &texture_);
    }

    GLuint texture_ = 0;
    Matrix4 worldToTexture_;
};

TEST_F(HeightMapCopyTest, SynchronousCopyIsSampledByCell)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    MakeHeightMap();
    Camera* camera = scene_.GetEnvironment()->GetDefaultCamera();
    EXPECT_FALSE(Water()->UsesPixelBuffers());
    Water()->CopyHeightMap(texture_, worldToTexture_, nullptr, camera);
    EXPECT_TRUE(Water()->HasHeightMap(camera));
    EXPECT_FLOAT_EQ(Water()->SampleHeightMap(Vector3(25.0, 0.0, 15.0), 7.0f, camera), 21.0f);
    // u = 1 lies outside the copy.
    EXPECT_FLOAT_EQ(Water()->SampleHeightMap(Vector3(40.0, 0.0, 15.0), 7.0f, camera), -7.0f);
    Water()->RemoveCamera(camera);
    EXPECT_FALSE(Water()->HasHeightMap(camera));
}

TEST_F(HeightMapCopyTest, PixelBuffersAnswerOnceAReadBackHasLanded)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("height-map-copy-use-pbo", "yes");
    ASSERT_TRUE(scene_.CreateOcean());
    ASSERT_TRUE(Water()->UsesPixelBuffers());
    MakeHeightMap();
    Camera* camera = scene_.GetEnvironment()->CreateCamera();
    Water()->CopyHeightMap(texture_, worldToTexture_, nullptr, camera);
    EXPECT_TRUE(Water()->HasHeightMap(camera));
    glFinish();
    EXPECT_FLOAT_EQ(Water()->SampleHeightMap(Vector3(5.0, 0.0, 35.0), 7.0f, camera), 3.0f);
    EXPECT_FLOAT_EQ(Water()->SampleHeightMap(Vector3(-1.0, 0.0, 35.0), 7.0f, camera), -7.0f);
    EXPECT_FLOAT_EQ(Water()->SampleHeightMap(Vector3(std::nan(""), 0.0, 35.0), 7.0f, camera), -7.0f);

    // A second read-back into the other buffer, with the map moved by one cell.
    const Matrix4 moved(1.0 / 40, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 40, 0, 0, 0.25, 0, 0, 1);
    Water()->CopyHeightMap(texture_, moved, nullptr, camera);
    glFinish();
    EXPECT_FLOAT_EQ(Water()->SampleHeightMap(Vector3(5.0, 0.0, 35.0), 7.0f, camera), 13.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
