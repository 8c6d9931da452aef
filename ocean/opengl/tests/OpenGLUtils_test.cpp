// The OpenGL utilities in a real headless context: shaders on every GLSL
// path, uniform setters by location and by block offset, and uniform buffers.
// Read-backs call OpenGL directly, hence the prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/base/VAOManagerOpenGL.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <Marova/Stream.h>
#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/MessageCapture.h>

#include "opengl/base/EnvironmentOpenGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Marova;
using namespace Marova::OpenGLUtils;

namespace {

// Carries no #version line: the header from GetGLSLHeader goes in front and settles both the
// version and whether USE_UBO is defined. marv_plain and marv_i stay outside the block in either
// variant, so they have a location even when the other three live in the buffer. Each uniform
// feeds gl_Position, because a linker may drop an unused one and its location or offset would then
// come back as -1.
const char* kVertexSource = R"(
#ifdef USE_UBO
layout(std140) uniform marv_ShaderParameters_UBO {
    vec4 marv_a;
    mat3 marv_m3;
    float marv_f;
};
#else
uniform vec4 marv_a;
uniform mat3 marv_m3;
uniform float marv_f;
#endif
uniform vec2 marv_plain;
uniform int marv_i;
#if __VERSION__ >= 150
in vec4 vertex;
#else
attribute vec4 vertex;
#endif
void main() { gl_Position = vertex * marv_a.x + vec4(marv_m3[1], marv_f) + vec4(marv_plain, float(marv_i), 0.0); }
)";

// GLSL 1.50 and later get a declared output, since gl_FragColor is not available in core profile
// shaders; older versions write the built-in.
const char* kFragmentSource = R"(
#if __VERSION__ >= 150
out vec4 colour;
void main() { colour = vec4(1.0); }
#else
void main() { gl_FragColor = vec4(1.0); }
#endif
)";

class OpenGLUtilsTest : public testing::Test {
protected:
    // Brings up the fixture in dependency order: context and framebuffer, then the environment on
    // top of them, then the pointers taken from that environment. The profile decides which GLSL
    // the driver accepts, the type which renderer the library sets up; tests combine them freely.
    void Start(Platform::GLContextEGL::Profile profile, RendererType type)
    {
        if (!context_.Create(profile) || !context_.CreateFramebuffer(4, 4)) GTEST_SKIP() << context_.Error();
        // Cleared before Initialize so that settings made earlier in the same process cannot steer
        // this environment.
        Configuration::Clear();
        ASSERT_EQ(environment_.Initialize(FLAT_YUP, type, &loader_, nullptr, false), SUCCEEDED);
        environmentGL_ = EnvironmentGL::Get(&environment_);
        ASSERT_NE(environmentGL_, nullptr);
        stream_ = environmentGL_->GetStream();
        caps_ = environmentGL_->GetCapabilities();
        // Only what the test itself makes the library say counts.
        messages_.debug.clear();
    }

    // Compiles and links the test program with the header of a renderer
    // type and capabilities; 0 (with the logs kept) on failure.
    GLuint BuildProgram(RendererType type, const GLCapabilities& caps)
    {
        // The header depends on the capabilities passed in, not on those of the environment, so a
        // caller switches between plain uniforms and a uniform block by changing hasUBOs in a
        // copy. Both stages must get the same header, or their versions would disagree at link
        // time.
        std::string header;
        GetGLSLHeader(header, type, caps);
        GLuint vertex = CompileShader(true, header.c_str(), "", kVertexSource, "vertex failed");
        GLuint fragment = CompileShader(false, header.c_str(), "", kFragmentSource, "fragment failed");
        const GLEntryPoints& gl = GLFunctions();
        GLuint program = gl.glCreateProgram();
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        gl.glLinkProgram(program);
        // A shader that failed to compile still has a nonzero name, so failure is detected here:
        // linking with an uncompiled shader attached leaves this at 0.
        GLint linked = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // The linked program keeps its own executable, so the shaders can go whether or not
        // linking worked.
        DetachAndDeleteShader(program, vertex);
        DetachAndDeleteShader(program, fragment);
        if (!linked) {
            // The log belongs to the program object and must be read before the program is
            // deleted. The 0 that callers test for comes from DeleteProgram resetting the
            // variable, as nothing else here assigns it.
            LogInfoLog(program);
            DeleteProgram(program);
        }
        return program;
    }

    std::string Messages() const { return messages_.DebugText(); }

    // Declaration order matters: members are destroyed in reverse, so the environment goes while
    // its GL context and the resource loader still exist. Moving context_ below environment_ would
    // leave GL clean-up without a context.
    Platform::GLContextEGL context_;
    ResourceLoader loader_{HALVANE_RESOURCE_DIR "/ocean/"};
    Environment environment_;
    // This pointer and the two below are borrowed from environment_; the fixture never deletes
    // them.
    EnvironmentGL* environmentGL_ = nullptr;
    Stream* stream_ = nullptr;
    const GLCapabilities* caps_ = nullptr;
    TestSupport::MessageCapture messages_;
};

// Every GLSL path the renderer types use compiles and links a program with
// and without uniform blocks.
TEST_F(OpenGLUtilsTest, ProgramsBuildOnEveryCompatibilityPath)
{
    // A compatibility context accepts both the old attribute syntax and the newer in/out syntax,
    // so one context can serve the three renderer types.
    Start(Platform::GLContextEGL::Profile::Compatibility, OPENGL_LEGACY);
    for (RendererType type : {OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_BINDLESS}) {
        for (int ubo = 0; ubo < 2; ++ubo) {
            // A copy, so that overriding hasUBOs leaves the environment's own capabilities alone.
            GLCapabilities caps = *caps_;
            caps.hasUBOs = static_cast<std::uint8_t>(ubo);
            GLuint program = BuildProgram(type, caps);
            EXPECT_NE(program, 0u) << "type " << type << " ubo " << ubo << ": " << Messages();
            // Ties the header to the flag: the block must exist exactly when hasUBOs is 1. Without
            // it the size is 0, and the comparison is false on both sides.
            EXPECT_EQ(GetUniformBlockSize(program, GetShaderParametersBlockName()) > 0, ubo == 1);
            DeleteProgram(program);
        }
    }
}

TEST_F(OpenGLUtilsTest, ProgramsBuildInCoreProfile)
{
    // A core context rejects the old syntax, so this shows that the header selects the newer
    // branches of both shader sources.
    Start(Platform::GLContextEGL::Profile::Core, OPENGL_CORE_A);
    for (int ubo = 0; ubo < 2; ++ubo) {
        GLCapabilities caps = *caps_;
        caps.hasUBOs = static_cast<std::uint8_t>(ubo);
        GLuint program = BuildProgram(OPENGL_CORE_A, caps);
        EXPECT_NE(program, 0u) << Messages();
        DeleteProgram(program);
    }
}

TEST_F(OpenGLUtilsTest, CompileFailureIsLoggedAndStillReturnsTheShader)
{
    Start(Platform::GLContextEGL::Profile::Compatibility, OPENGL_LEGACY);
    GLuint shader = CompileShader(true, "#version 120\n", "", "void main() { nonsense; }", "GLSL error detected in: x.glsl");
    EXPECT_NE(shader, 0u);
    // Fatal on purpose, as the next two checks index the first two messages. The caller's title
    // comes first, with the library's prefix and a newline added, and the details naming the bad
    // identifier follow.
    ASSERT_GE(messages_.debug.size(), 2u);
    EXPECT_EQ(messages_.debug[0], "MAROVA: GLSL error detected in: x.glsl\n");
    EXPECT_NE(messages_.debug[1].find("nonsense"), std::string::npos) << messages_.debug[1];
    GLFunctions().glDeleteShader(shader);
}

TEST_F(OpenGLUtilsTest, SettersByLocationReachTheProgram)
{
    Start(Platform::GLContextEGL::Profile::Compatibility, OPENGL_LEGACY);
    GLCapabilities caps = *caps_;
    // Without blocks marv_a, marv_m3 and marv_f are ordinary uniforms with locations; inside a
    // block their location would be -1.
    caps.hasUBOs = 0;
    GLuint program = BuildProgram(OPENGL_LEGACY, caps);
    ASSERT_NE(program, 0u) << Messages();
    const GLEntryPoints& gl = GLFunctions();

    // Through glUniform* on the bound program.
    gl.glUseProgram(program);
    // An empty UniformBlockData makes the setter treat its second argument as a location and issue
    // a GL call. With the flag false that call works on the bound program, hence the glUseProgram
    // around this group.
    SetUniform4f(program, GetUniformLocation(program, "marv_a"), 1, 2, 3, 4, UniformBlockData(), false, stream_);
    const float m3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    SetUniformMatrix3(program, GetUniformLocation(program, "marv_m3"), m3, UniformBlockData(), false, stream_);
    SetUniform1i(program, GetUniformLocation(program, "marv_i"), 7, UniformBlockData(), false, stream_);
    gl.glUseProgram(0);
    // Through glProgramUniform* with no program bound.
    SetUniform2f(program, GetUniformLocation(program, "marv_plain"), 5, 6, UniformBlockData(), true, stream_);
    SetUniform1f(program, GetUniformLocation(program, "marv_f"), 0.5f, UniformBlockData(), true, stream_);
    // Absent names are skipped.
    SetUniform1f(program, GetUniformLocation(program, "marv_missing"), 1.0f, UniformBlockData(), false, stream_);
    // Covers the whole sequence above, including the -1 location of the missing name and the two
    // calls made with no program bound.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Nine floats because glGetUniformfv writes a full mat3; the smaller read-backs reuse the
    // front. Exact comparison is fine, as values such as 0.5 are represented exactly.
    float v[9] = {};
    glGetUniformfv(program, GetUniformLocation(program, "marv_a"), v);
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{1, 2, 3, 4}));
    glGetUniformfv(program, GetUniformLocation(program, "marv_m3"), v);
    EXPECT_EQ(std::vector<float>(v, v + 9), std::vector<float>(m3, m3 + 9));
    glGetUniformfv(program, GetUniformLocation(program, "marv_plain"), v);
    EXPECT_EQ(v[0], 5.0f);
    EXPECT_EQ(v[1], 6.0f);
    glGetUniformfv(program, GetUniformLocation(program, "marv_f"), v);
    EXPECT_EQ(v[0], 0.5f);
    GLint i = 0;
    glGetUniformiv(program, GetUniformLocation(program, "marv_i"), &i);
    EXPECT_EQ(i, 7);
    DeleteProgram(program);
}

TEST_F(OpenGLUtilsTest, SettersByOffsetFillTheBlockAndItsBuffer)
{
    Start(Platform::GLContextEGL::Profile::Compatibility, OPENGL_LEGACY);
    ASSERT_TRUE(caps_->hasUBOs);
    GLuint program = BuildProgram(OPENGL_LEGACY, *caps_);
    ASSERT_NE(program, 0u) << Messages();
    const char* blockName = GetShaderParametersBlockName();
    const int size = GetUniformBlockSize(program, blockName);
    EXPECT_EQ(GetUniformBlockSize(program, "marv_NoSuchBlock"), 0);
    // Two different answers: -1 when there is no program to ask, 0 when the program lacks the
    // block. The pair version below still finds the size when only one of its programs exists.
    EXPECT_EQ(GetUniformBlockSize(0, blockName), -1);
    EXPECT_EQ(GetUniformBlockSizeOfPair(blockName, program, 0), size);

    const int offsetA = GetUniformOffset(program, "marv_a");
    const int offsetM3 = GetUniformOffset(program, "marv_m3");
    const int offsetF = GetUniformOffset(program, "marv_f");
    // These follow from std140: the vec4 fills bytes 0 to 15, the mat3 takes three columns of 16
    // bytes each from 16 to 63, and the float comes next at 64.
    EXPECT_EQ(offsetA, 0);
    EXPECT_EQ(offsetM3, 16);
    EXPECT_EQ(offsetF, 64);
    EXPECT_EQ(GetUniformOffset(program, "marv_plain"), -1) << "outside any block";
    EXPECT_EQ(GetUniformOffset(program, "marv_missing"), -1);

    UniformBufferGL buffer(blockName, size, GL_DYNAMIC_DRAW, true, false, environmentGL_);
    ASSERT_NE(buffer.GetBuffer(), 0u);
    // Fills the copy with a recognisable pattern, so bytes that no setter touched can be told from
    // written ones after the upload.
    std::memset(buffer.GetSystemCopy(), 0xAB, static_cast<std::size_t>(size));
    // With a non-empty block the same setters take a byte offset instead of a location and write
    // into the system copy; GL sees nothing until Upload.
    const UniformBlockData block = buffer.GetSystemBlock();
    SetUniform4f(program, offsetA, 1, 2, 3, 4, block, false, stream_);
    const float m3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    SetUniformMatrix3(program, offsetM3, m3, block, false, stream_);
    SetUniform1f(program, offsetF, 0.25f, block, false, stream_);
    // A member beyond the block is dropped rather than written past its end.
    SetUniform4f(program, size - 8, 9, 9, 9, 9, block, false, stream_);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "nothing is issued for block writes";
    buffer.Upload(stream_);
    // Two halves of one link: SetBinding points the program's block at binding point 0, and Bind
    // attaches the buffer to that point. The checks further down look at the buffer's half.
    buffer.SetBinding(program, 0);
    buffer.Bind(0, stream_);

    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    GLFunctions().glBindBuffer(GL_UNIFORM_BUFFER, buffer.GetBuffer());
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, size, data.data());
    float f[4];
    std::memcpy(f, data.data(), 16);
    EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{1, 2, 3, 4}));
    // The nine packed floats must be spread to a 16-byte stride. Column 1 starts at byte 16 + 16 =
    // 32 and holds 4, 5, 6; its padding starts at byte 44 and must still carry the fill pattern.
    for (int column = 0; column < 3; ++column) {
        std::memcpy(f, data.data() + offsetM3 + 16 * column, 16);
        EXPECT_EQ(f[0], m3[3 * column]);
        EXPECT_EQ(f[2], m3[3 * column + 2]);
        EXPECT_EQ(data[static_cast<std::size_t>(offsetM3 + 16 * column + 12)], 0xAB) << "std140 padding untouched";
    }
    std::memcpy(f, data.data() + offsetF, 4);
    EXPECT_EQ(f[0], 0.25f);
    // The rejected vec4 would have started here and run 8 bytes past the end. With a size of 80 it
    // would cover 72 to 87. The surviving pattern shows that the write was dropped whole, not cut
    // short.
    EXPECT_EQ(data[static_cast<std::size_t>(size - 8)], 0xAB);

    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer.GetBuffer());
    buffer.Unbind(0, stream_);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(bound, 0);
    DeleteProgram(program);
}

TEST_F(OpenGLUtilsTest, SamplerGoesOutAsPlainUniformEvenWithABlock)
{
    Start(Platform::GLContextEGL::Profile::Compatibility, OPENGL_LEGACY);
    GLCapabilities caps = *caps_;
    caps.hasUBOs = 0;
    GLuint program = BuildProgram(OPENGL_LEGACY, caps);
    ASSERT_NE(program, 0u);
    // Zeroed so that a unit number wrongly written into the block would show up.
    std::uint8_t bytes[16] = {};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLFunctions().glUseProgram(program);
    // Samplers cannot be members of a uniform block, so the unit index must go out through
    // glUniform even though a usable block is passed. marv_i can receive it because it is an int,
    // set by the same kind of call as a sampler: GL_TEXTURE3 becomes 3.
    BindTexture2DSampler(texture, GL_TEXTURE3, program, GetUniformLocation(program, "marv_i"),
                         UniformBlockData(bytes, 16), false, stream_);
    GLFunctions().glUseProgram(0);
    GLint value = 0;
    glGetUniformiv(program, GetUniformLocation(program, "marv_i"), &value);
    EXPECT_EQ(value, 3);
    for (std::uint8_t byte : bytes) EXPECT_EQ(byte, 0);
    GLint active = 0, boundTexture = 0;
    // GL_TEXTURE_BINDING_2D reports on the active unit only, so the active unit is checked along
    // with the binding.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    EXPECT_EQ(active, GL_TEXTURE3);
    EXPECT_EQ(static_cast<GLuint>(boundTexture), texture);
    UnbindTexture2D(GL_TEXTURE3, stream_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    EXPECT_EQ(boundTexture, 0);
    DeleteTexture(texture, environmentGL_);
    EXPECT_EQ(texture, 0u);
    DeleteProgram(program);
}

TEST_F(OpenGLUtilsTest, SamplerUnitsAreSetRightAfterLinkingAndTheCurrentProgramKept)
{
    Start(Platform::GLContextEGL::Profile::Compatibility, OPENGL_LEGACY);
    GLCapabilities caps = *caps_;
    caps.hasUBOs = 0;
    GLuint program = BuildProgram(OPENGL_LEGACY, caps);
    // A second program from the same sources has a uniform of the same name, so a value landing in
    // the wrong program can be noticed.
    GLuint current = BuildProgram(OPENGL_LEGACY, caps);
    ASSERT_NE(program, 0u);
    ASSERT_NE(current, 0u);
    GLFunctions().glUseProgram(current);

    // The absent name comes first to show that it is skipped without stopping the entry after it.
    const SamplerUnit samplers[] = {{"marv_absent", GL_TEXTURE2}, {"marv_i", GL_TEXTURE9}};
    AssignSamplerUnits(program, samplers, 2);
    GLint value = 0;
    glGetUniformiv(program, GetUniformLocation(program, "marv_i"), &value);
    EXPECT_EQ(value, 9);
    // Uniforms start at 0 after linking, so 0 here means that the bound program was not written
    // to.
    glGetUniformiv(current, GetUniformLocation(current, "marv_i"), &value);
    EXPECT_EQ(value, 0);
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), current);
    AssignSamplerUnits(0, samplers, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // GL postpones deleting a program that is in use, so it is unbound first.
    GLFunctions().glUseProgram(0);
    DeleteProgram(current);
    DeleteProgram(program);
}

TEST_F(OpenGLUtilsTest, StagingRingHandsOutDistinctBlocksAndReusesThem)
{
    Start(Platform::GLContextEGL::Profile::Compatibility, OPENGL_LEGACY);
    UniformBufferGL buffer("marv_Test", 32, GL_DYNAMIC_DRAW, true, false, environmentGL_);
    std::uint8_t* blocks[3];
    for (int i = 0; i < 3; ++i) {
        // Blocks arrive zeroed the first time. Filling them with 1, 2 and 3 lets the second round
        // recognise each by content as well as by address.
        blocks[i] = buffer.NextBlock();
        for (int b = 0; b < 32; ++b) EXPECT_EQ(blocks[i][b], 0);
        std::memset(blocks[i], i + 1, 32);
    }
    EXPECT_NE(blocks[0], blocks[1]);
    EXPECT_NE(blocks[1], blocks[2]);
    EXPECT_NE(blocks[0], blocks[2]);
    // Starts handing out from the first block again, in the same order and without clearing, so a
    // caller that reuses a block must not expect zeros.
    buffer.ResetBlocks();
    for (int i = 0; i < 3; ++i) {
        std::uint8_t* again = buffer.NextBlock();
        EXPECT_EQ(again, blocks[i]);
        EXPECT_EQ(again[31], i + 1) << "contents kept until reused";
    }
    // Uploads the block named by the pointer, not the latest one handed out: blocks[1] was filled
    // with 2, while the last returned was blocks[2], filled with 3.
    buffer.UploadBlock(stream_, blocks[1]);
    std::uint8_t data[32] = {};
    GLFunctions().glBindBuffer(GL_UNIFORM_BUFFER, buffer.GetBuffer());
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, 32, data);
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(data[31], 2);

    // An absent block makes an empty wrapper that never writes.
    UniformBufferGL empty("marv_Absent", -1, GL_DYNAMIC_DRAW, true, false, environmentGL_);
    EXPECT_EQ(empty.GetSize(), 0);
    float value = 1.0f;
    SetUniform1f(0, 0, value, empty.GetSystemBlock(), false, stream_);
}

TEST_F(OpenGLUtilsTest, BufferUpdatesAndDeletion)
{
    Start(Platform::GLContextEGL::Profile::Compatibility, OPENGL_CORE_A);
    const std::uint8_t initial[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Both ways of reaching a buffer must give the same bytes and the same vertex array
    // bookkeeping.
    for (bool direct : {false, true}) {
        GLuint buffer = CreateBuffer(GL_ARRAY_BUFFER, 8, GL_STATIC_DRAW, initial, direct);
        ASSERT_NE(buffer, 0u);
        const std::uint8_t update[2] = {9, 9};
        // A negative offset is ignored, so bytes 0 and 1 keep their values. The next call replaces
        // bytes 2 and 3, turning 1, 2, 3, 4 into 1, 2, 9, 9.
        UpdateBuffer(buffer, -1, 2, update, direct, GL_ARRAY_BUFFER, stream_);
        UpdateBuffer(buffer, 2, 2, update, direct, GL_ARRAY_BUFFER, stream_);
        std::uint8_t data[8] = {};
        GLFunctions().glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, 8, data);
        GLFunctions().glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(std::vector<int>(data, data + 8), (std::vector<int>{1, 2, 9, 9, 5, 6, 7, 8})) << direct;

        // Only a vertex buffer's deletion releases its vertex array objects.
        VAOManagerOpenGL& vaos = *environmentGL_->GetVAOManager();
        BindVertexBuffer(buffer, true, stream_);
        UnbindVertexBuffer(true, stream_);
        EXPECT_EQ(vaos.CountForCurrentContext(), 1u);
        // DeleteBuffer resets the variable to 0, so the name is saved for the release below.
        const GLuint name = buffer;
        DeleteBuffer(buffer, GL_UNIFORM_BUFFER, environmentGL_);
        EXPECT_EQ(buffer, 0u);
        EXPECT_EQ(vaos.CountForCurrentContext(), 1u);
        // The deletion above used a uniform buffer target and left the vertex array object behind.
        // Releasing it by hand brings the count back to 0; otherwise the second half would see 2
        // where it expects 1.
        vaos.ReleaseBuffer(name);

        GLuint vertexBuffer = CreateBuffer(GL_ARRAY_BUFFER, 8, GL_STATIC_DRAW, initial, direct);
        BindVertexAndIndexBuffers(vertexBuffer, 0, true, stream_);
        UnbindVertexAndIndexBuffers(true, stream_);
        EXPECT_EQ(vaos.CountForCurrentContext(), 1u);
        // The same deletion with GL_ARRAY_BUFFER also drops the vertex array object, which takes
        // the count from 1 to 0 and leaves a clean start for the next pass.
        DeleteBuffer(vertexBuffer, GL_ARRAY_BUFFER, environmentGL_);
        EXPECT_EQ(vertexBuffer, 0u);
        EXPECT_EQ(vaos.CountForCurrentContext(), 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Uses no fixture because these functions work without a GL context.
TEST(OpenGLUtilsNoContext, TextureUnitIndexAndBlockNames)
{
    EXPECT_EQ(TextureUnitIndex(GL_TEXTURE0), 0);
    EXPECT_EQ(TextureUnitIndex(GL_TEXTURE15), 15);
    // Units 0 to 15 are accepted; the next constant and a value that is no texture unit at all
    // both give -1.
    EXPECT_EQ(TextureUnitIndex(GL_TEXTURE16), -1);
    EXPECT_EQ(TextureUnitIndex(0), -1);
    // This name must match the block declared in kVertexSource, since the size queries look the
    // block up by it.
    EXPECT_STREQ(GetShaderParametersBlockName(), "marv_ShaderParameters_UBO");
    EXPECT_STREQ(GetTextureHandlesBlockName(), "marv_TextureHandles_UBO");
    EXPECT_STREQ(GetWakeParametersBlockName(), "marv_WakeParameters");
    EXPECT_EQ(GetWakeParametersBinding(), 2);
}

} // namespace
