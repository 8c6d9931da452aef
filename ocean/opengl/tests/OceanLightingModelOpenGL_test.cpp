// The water's lighting on OpenGL: colours that follow the sun and the
// environment, the texture units and uniforms it sets, and missing textures.
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/water/OceanLightingModelOpenGL.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "support/OceanScene.h"
#include "support/RecordingStream.h"

#include <Marova/Configuration.h>
#include <TestSupport/MessageCapture.h>

#include "opengl/base/EnvironmentOpenGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// SetUp makes only the context. Each test initialises the environment itself, since renderer type,
// withheld files and settings differ, and must create the ocean before it calls the helpers below
// that reach into it.
class OceanLightingModelOpenGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }

    // Matches the message with its prefix and line break, so the text has to be given whole.
    bool Logged(const std::string& text) const { return messages_.DebugHas("MAROVA: " + text + "\n"); }
    OceanLightingModelOpenGL* Lighting()
    {
        return dynamic_cast<OceanLightingModelOpenGL*>(scene_.GetOcean()->GetProjectedGrid()->GetLightingModel());
    }
    ProjectedGridOpenGL* Grid() { return dynamic_cast<ProjectedGridOpenGL*>(scene_.GetOcean()->GetProjectedGrid()); }

    // Mean of a channel over the water below the horizon.
    double WaterMean(int channel)
    {
        // Averages the bottom two fifths of the frame over its full width; channels 0, 1 and 2 are
        // red, green and blue. It takes the pixels at the time of the call, so a mean to be kept
        // must be stored before the next frame is drawn.
        return MarovaTest::Stats(scene_.Pixels(), OceanScene::kWidth, 0, 0, OceanScene::kWidth,
                                 OceanScene::kHeight * 2 / 5, channel)
            .mean;
    }

    OceanScene scene_;
    // Built with the fixture, before SetUp runs, so it is in place while the environment and the
    // ocean are made.
    TestSupport::MessageCapture messages_;
};

TEST_F(OceanLightingModelOpenGLTest, WaterColourFollowsTheSunAndTheAmbientLight)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    Environment* environment = scene_.GetEnvironment();
    // Kept and passed back each time, so that only the light's colour changes between the frames.
    const Vector3 sunDirection = environment->GetLightDirection();

    environment->SetAmbientLight(0.1, 0.1, 0.1);
    environment->SetDirectionalLight(sunDirection, Vector3(0.9, 0.9, 0.9));
    scene_.DrawFrame(1.0);
    const double brightSun = WaterMean(1);
    environment->SetDirectionalLight(sunDirection, Vector3(0.2, 0.2, 0.2));
    scene_.DrawFrame(1.1);
    const double dimSun = WaterMean(1);
    EXPECT_GT(brightSun, dimSun + 5.0);

    // Ambient light alone, tinted: the water (refraction colour 0, 0.2, 0.3)
    // takes the tint.
    environment->SetDirectionalLight(sunDirection, Vector3(0.0, 0.0, 0.0));
    environment->SetAmbientLight(0.0, 1.0, 0.0);
    scene_.DrawFrame(1.2);
    // Both means are taken now, because the blue frame drawn next replaces this one.
    const double greenUnderGreen = WaterMean(1), blueUnderGreen = WaterMean(2);
    environment->SetAmbientLight(0.0, 0.0, 1.0);
    scene_.DrawFrame(1.3);
    EXPECT_GT(greenUnderGreen, blueUnderGreen + 20.0);
    EXPECT_GT(WaterMean(2), WaterMean(1) + 20.0);
}

TEST_F(OceanLightingModelOpenGLTest, ClassicPathUsesFixedUnitsAndSkipsMissingSamplers)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    EffectContainerGL* container = Grid()->GetEffectContainer(&stream, scene_.GetEnvironment()->GetDefaultCamera());
    // Drops whatever fetching the container recorded, leaving only the calls of PrepShaders.
    stream.Clear();
    ASSERT_TRUE(Lighting()->PrepShaders(container));

    // No environment map: unit 0's cube target is cleared. Without breaking
    // waves the breaker foam is a constant 0, the linker drops the breaker
    // sampler, and unit 1 stays.
    const auto unit = [](int i) { return "ActiveTexture " + std::to_string(GL_TEXTURE0 + i); };
    // The comparison covers order as well as content: an extra, absent or swapped unit fails. With
    // GL_TEXTURE0 at 33984, unit 6 is recorded as "ActiveTexture 33990".
    EXPECT_EQ(stream.With("ActiveTexture"),
              (std::vector<std::string>{unit(0), unit(6), unit(9), unit(7), unit(4), unit(12)}));
    EXPECT_EQ(stream.Count("BindTexture " + std::to_string(GL_TEXTURE_CUBE_MAP) + " 0"), 1u);
    EXPECT_EQ(stream.With("TexEnvf").size(), 1u);
    // rfind from position 0 gives 0 only if the entry starts with this text. The bias value that
    // follows is left open.
    EXPECT_EQ(stream.With("TexEnvf")[0].rfind("TexEnvf " + std::to_string(GL_TEXTURE_FILTER_CONTROL) + " " +
                                                  std::to_string(GL_TEXTURE_LOD_BIAS),
                                              0),
              0u);
    EXPECT_EQ(Lighting()->GetRecordCount(), 1u);
    // Without a container there is nothing to prepare, and the call reports failure.
    EXPECT_FALSE(Lighting()->PrepShaders(nullptr));
}

TEST_F(OceanLightingModelOpenGLTest, LightingValuesLandInTheParameterBlock)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("shininess-opengl", "12.5");
    ASSERT_TRUE(scene_.CreateOcean());
    Environment* environment = scene_.GetEnvironment();
    // The direction already has length 1 (0.36 + 0.64), so normalising it on the way would not
    // change the values expected below.
    environment->SetDirectionalLight(Vector3(0.0, 0.6, -0.8), Vector3(0.9, 0.8, 0.7));
    environment->SetAmbientLight(0.1, 0.2, 0.3);
    EffectContainerGL* container = Grid()->GetEffectContainer(nullptr, environment->GetDefaultCamera());
    ASSERT_TRUE(Lighting()->PrepShaders(container));

    // The block's copy in system memory; its values can be checked after PrepShaders without
    // drawing a frame.
    const std::uint8_t* block = container->GetParameterBlock()->GetSystemCopy();
    auto vec3 = [&](const char* name) {
        // The offset comes from the linked program, so the check follows the block's real layout
        // rather than an assumed one.
        const int offset = OpenGLUtils::GetUniformOffset(container->GetProgram(), name);
        EXPECT_GE(offset, 0) << name;
        float v[3] = {};
        std::memcpy(v, block + offset, sizeof v);
        return std::vector<float>(v, v + 3);
    };
    EXPECT_EQ(vec3("marv_L"), (std::vector<float>{0.0f, 0.6f, -0.8f}));
    EXPECT_EQ(vec3("marv_lightColor"), (std::vector<float>{0.9f, 0.8f, 0.7f}));
    EXPECT_EQ(vec3("marv_ambientColor"), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    // No environment map: the colour for water without one.
    EXPECT_EQ(vec3("marv_refractColor"), (std::vector<float>{0.0f, 0.2f, 0.3f}));
    // The helper copies three floats; shininess is a single one, so only the first counts.
    EXPECT_FLOAT_EQ(vec3("marv_shininess")[0], 12.5f);
}

TEST_F(OceanLightingModelOpenGLTest, MissingTextureIsReportedAndTheWaterStillDraws)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(OPENGL_LEGACY, {"perlin.tga"}));
    ASSERT_TRUE(scene_.CreateOcean());
    EXPECT_TRUE(Logged("Could not load the OpenGL noise texture."));
    EXPECT_TRUE(Logged("Lighting model failed to initialize."));
    scene_.DrawFrame(1.0);
    // Asks only that the water is not black in green; its look without the texture is left open.
    EXPECT_GT(WaterMean(1), 0.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct FoamCase {
    bool hiRes;
    // The file withheld from the scene, whether or not the chosen setting reads it.
    const char* missingFile;
    bool reported;
};

class LightFoamFileTest : public OceanLightingModelOpenGLTest, public testing::WithParamInterface<FoamCase> {};

TEST_P(LightFoamFileTest, HiResFoamReadsOnlyItsOwnFile)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(OPENGL_LEGACY, {GetParam().missingFile}));
    if (GetParam().hiRes) Configuration::Set("hi-res-foam", "yes");
    ASSERT_TRUE(scene_.CreateOcean());
    EXPECT_EQ(Logged("Could not load the OpenGL light foam texture."), GetParam().reported);
    // The noise texture's file is present in each case, so a report can only concern the foam.
    EXPECT_FALSE(Logged("Could not load the OpenGL noise texture."));
}

// A report is due just where the withheld file is the one the setting selects: the high-resolution
// file with hiRes, the plain one without.
INSTANTIATE_TEST_SUITE_P(Files, LightFoamFileTest,
                         testing::Values(FoamCase{true, "lightfoam.tga", false},
                                         FoamCase{true, "lightfoam-hires.tga", true},
                                         FoamCase{false, "lightfoam.tga", true},
                                         FoamCase{false, "lightfoam-hires.tga", false}));

TEST_F(OceanLightingModelOpenGLTest, ReloadKeepsOneRecordPerContainer)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    Grid()->SetupContext(nullptr, scene_.GetEnvironment()->GetDefaultCamera());
    // A second camera gives the grid a second container, and with it a second lighting record.
    Grid()->SetupContext(nullptr, scene_.GetEnvironment()->CreateCamera());
    EXPECT_EQ(Lighting()->GetRecordCount(), 2u);
    Grid()->ReloadShaders(UserShaderList(), false);
    // Records replace the old ones on reload; if they were added instead, the count would grow
    // past 2.
    EXPECT_EQ(Lighting()->GetRecordCount(), 2u);
}

} // namespace
