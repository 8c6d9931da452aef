// The OpenGL environment in a real headless context, and without one.
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/GLSLHeader.h"
#include "opengl/base/GLExtensions.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <Marova/Stream.h>
#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/MessageCapture.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/LogMessage.h"

#include <gtest/gtest.h>

#include <string>

using namespace Marova;

namespace {

class EnvironmentGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        Configuration::Clear();
    }

    bool Logged(const std::string& text) const { return messages_.DebugHas("MAROVA: " + text + "\n"); }

    ResourceLoader loader_{HALVANE_RESOURCE_DIR "/ocean/"};
    TestSupport::MessageCapture messages_;
};

TEST_F(EnvironmentGLTest, LegacyTypeInCompatibilityContext)
{
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << context.Error();

    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, OPENGL_LEGACY, &loader_, nullptr, false), SUCCEEDED);
    EnvironmentGL* environmentGL = EnvironmentGL::Get(&environment);
    ASSERT_NE(environmentGL, nullptr);
    EXPECT_EQ(environmentGL->GetEnvironment(), &environment);
    ASSERT_NE(environmentGL->GetStream(), nullptr);
    EXPECT_NE(environmentGL->GetVAOManager(), nullptr);
    EXPECT_NE(environmentGL->GetBufferAddressManager(), nullptr);
    EXPECT_NE(environmentGL->GetTextureResidencyManager(), nullptr);

    // Mesa offers uniform blocks, separate shader objects and multisampling,
    // none of the bindless extensions.
    const GLCapabilities& caps = *environmentGL->GetCapabilities();
    EXPECT_EQ(caps.hasUBOs, 1);
    EXPECT_EQ(caps.programUniforms, 0);
    EXPECT_EQ(caps.bindlessTextures + caps.bindlessVertexBuffers + caps.bindlessUBOs, 0);
    EXPECT_EQ(caps.nvUnifiedMemory, 0);
    EXPECT_EQ(caps.multisample, 1);
    EXPECT_GE(caps.maxTextureImageUnits, 16);
    EXPECT_GE(caps.maxCombinedTextureImageUnits, caps.maxTextureImageUnits);
    EXPECT_GT(caps.maxTextureUnits, 0);
    EXPECT_GE(caps.maxClipPlanes, 6);
    EXPECT_GT(caps.maxPointSize, 1);
    EXPECT_TRUE(Logged("(INFO) UBOs Available, and Using Them."));
    EXPECT_FALSE(Logged("(INFO) Bindless Textures Available, and Using Them."));

    EXPECT_NE(GLFunctions().glGenVertexArrays, nullptr);
    EXPECT_TRUE(HasExtension("GL_ARB_uniform_buffer_object"));
    EXPECT_FALSE(HasExtension("GL_ARB_uniform_buffer"));
    EXPECT_FALSE(HasExtension("GL_ARB_bindless_texture"));

    std::string header;
    OpenGLUtils::GetGLSLHeader(header, &environment);
    EXPECT_EQ(header, "#version 120\n#extension GL_ARB_uniform_buffer_object : enable\n#define USE_UBO\n");
}

TEST_F(EnvironmentGLTest, BindlessTypeStaysClassicWithoutExtensions)
{
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << context.Error();
    Configuration::Set("use-gl-bindless-textures", "yes");
    Configuration::Set("use-gl-bindless-vertex-buffers", "yes");
    Configuration::Set("use-gl-bindless-uniform-buffer-objects", "yes");

    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, OPENGL_BINDLESS, &loader_, nullptr, false), SUCCEEDED);
    const GLCapabilities& caps = *EnvironmentGL::Get(&environment)->GetCapabilities();
    EXPECT_EQ(caps.bindlessTextures + caps.bindlessVertexBuffers + caps.bindlessUBOs, 0);
}

TEST_F(EnvironmentGLTest, CoreContextFindsExtensionsDespiteStaleErrors)
{
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Core, 3, 2)) GTEST_SKIP() << context.Error();

    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, OPENGL_CORE_A, &loader_, nullptr, false), SUCCEEDED);
    const GLCapabilities& caps = *EnvironmentGL::Get(&environment)->GetCapabilities();
    EXPECT_EQ(caps.hasUBOs, 1);
    // A core context has no old extension string to fall back on.
    glEnable(0xFFFF);
    EXPECT_TRUE(HasExtension("GL_ARB_uniform_buffer_object"));
    std::string header;
    OpenGLUtils::GetGLSLHeader(header, &environment);
    EXPECT_EQ(header, "#version 150\n#define OPENGL32\n#define USE_UBO\n");
}

TEST_F(EnvironmentGLTest, NoCurrentContextFails)
{
    Environment environment;
    EXPECT_EQ(environment.Initialize(FLAT_YUP, OPENGL_LEGACY, &loader_, nullptr, false), OPENGL_INIT_FAILED);
    EXPECT_TRUE(Logged("No GL context active when calling Environment::Initialize; Marova will fail."));
    EXPECT_EQ(environment.GetRendererHelper(), nullptr);
    EXPECT_EQ(EnvironmentGL::Get(&environment), nullptr);
}

TEST_F(EnvironmentGLTest, WithoutContextEverySwitchIsOff)
{
    Environment environment;
    EnvironmentGL environmentGL(&environment);
    EXPECT_FALSE(environmentGL.Initialize());
    const GLCapabilities& caps = *environmentGL.GetCapabilities();
    EXPECT_EQ(caps.hasUBOs + caps.programUniforms + caps.multisample + caps.nvUnifiedMemory, 0);
    EXPECT_EQ(caps.maxTextureImageUnits, 0);
    ASSERT_NE(environmentGL.GetStream(), nullptr);
    EXPECT_NE(environmentGL.GetVAOManager(), nullptr);
}

TEST_F(EnvironmentGLTest, RegistersEveryOpenGLType)
{
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << context.Error();
    for (RendererType type : {OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_CORE_B, OPENGL_CORE_C, OPENGL_BINDLESS}) {
        Environment environment;
        EXPECT_EQ(environment.Initialize(FLAT_ZUP, type, &loader_, nullptr, false), SUCCEEDED) << type;
        EXPECT_NE(EnvironmentGL::Get(&environment), nullptr) << type;
    }
}

} // namespace
