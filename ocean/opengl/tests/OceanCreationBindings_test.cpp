// A host's OpenGL bindings come back from Ocean::Create as it left them. The
// ocean makes its textures, buffers, programs and framebuffers there; it left
// the last texture it made bound on the active unit and no array, element
// (the host's vertex array's own) or uniform buffer bound. With the host's
// pixel buffers bound, its texture uploads failed (GL_INVALID_OPERATION).
#define GL_GLEXT_PROTOTYPES 1
#include "support/OceanScene.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

using Bindings = std::map<std::string, GLint>;

// A query OpenGL rejects leaves the variable untouched, so it reads as 0; the error it raises
// waits for the test's next glGetError.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Every binding the ocean may touch, by name.
Bindings ReadBindings()
{
    Bindings b;
    // Read before the loop below, which moves the active unit to reach each unit's bindings.
    b["active texture"] = Integer(GL_ACTIVE_TEXTURE);
    b["client active texture"] = Integer(GL_CLIENT_ACTIVE_TEXTURE);
    const int units = std::min(Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        const std::string on = " on unit " + std::to_string(unit);
        b["2D texture" + on] = Integer(GL_TEXTURE_BINDING_2D);
        b["cube map" + on] = Integer(GL_TEXTURE_BINDING_CUBE_MAP);
        b["3D texture" + on] = Integer(GL_TEXTURE_BINDING_3D);
        b["sampler" + on] = Integer(GL_SAMPLER_BINDING);
    }
    // Puts the host's unit back, so that reading changes nothing. Otherwise the first reading
    // would record GL_TEXTURE3 yet leave the last unit active while the ocean is made, and the
    // second reading would differ.
    glActiveTexture(b["active texture"]);
    b["array buffer"] = Integer(GL_ARRAY_BUFFER_BINDING);
    // This binding belongs to the bound vertex array, so it compares like with like only while the
    // vertex array binding matches too.
    b["element array buffer"] = Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    b["vertex array"] = Integer(GL_VERTEX_ARRAY_BINDING);
    b["uniform buffer"] = Integer(GL_UNIFORM_BUFFER_BINDING);
    // The indexed binding points are state of their own, apart from the general uniform buffer
    // binding read above.
    for (GLuint index = 0; index < 8; ++index) {
        GLint buffer = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, index, &buffer);
        b["uniform buffer " + std::to_string(index)] = buffer;
    }
    b["pixel pack buffer"] = Integer(GL_PIXEL_PACK_BUFFER_BINDING);
    b["pixel unpack buffer"] = Integer(GL_PIXEL_UNPACK_BUFFER_BINDING);
    b["draw indirect buffer"] = Integer(GL_DRAW_INDIRECT_BUFFER_BINDING);
    b["program"] = Integer(GL_CURRENT_PROGRAM);
    b["draw framebuffer"] = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
    b["read framebuffer"] = Integer(GL_READ_FRAMEBUFFER_BINDING);
    b["renderbuffer"] = Integer(GL_RENDERBUFFER_BINDING);
    b["unpack alignment"] = Integer(GL_UNPACK_ALIGNMENT);
    b["pack alignment"] = Integer(GL_PACK_ALIGNMENT);
    b["unpack row length"] = Integer(GL_UNPACK_ROW_LENGTH);
    return b;
}

// A program of the host's own, current while the ocean is made.
GLuint HostProgram()
{
    const char* vertex = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
    const char* fragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    GLuint program = glCreateProgram();
    // Both shaders are built alike; text is a reference into the pair, which gives glShaderSource
    // the address of a string pointer.
    for (const auto& [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Only marks the shader for deletion: while attached it lives on, and goes with the
        // program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

class OceanCreationBindings : public testing::TestWithParam<RendererType> {};

TEST_P(OceanCreationBindings, HostBindingsAreLeftAsFound)
{
    OceanScene scene;
    if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
    // The environment is set up before the first reading, so only what CreateOcean does to the
    // bindings is compared.
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));

    // Host objects of every kind bound, none of them 0, the host's texture
    // units all taken.
    GLuint textures[3] = {};
    // A texture takes its target from its first bind, so the 2D, cube map and 3D targets need one
    // each.
    glGenTextures(3, textures);
    GLuint buffers[7] = {};
    glGenBuffers(7, buffers);
    GLuint vertexArray = 0, framebuffer = 0, renderbuffer = 0, sampler = 0;
    glGenVertexArrays(1, &vertexArray);
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    glGenSamplers(1, &sampler);
    const int units = std::min(Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glBindTexture(GL_TEXTURE_CUBE_MAP, textures[1]);
        glBindTexture(GL_TEXTURE_3D, textures[2]);
        // Takes the plain unit number, not GL_TEXTURE0 plus the number as glActiveTexture does.
        glBindSampler(unit, sampler);
    }
    // Units 3 and 2 differ from each other and from the initial 0, so a reset to the default or a
    // mix-up of the two shows.
    glActiveTexture(GL_TEXTURE3);
    glClientActiveTexture(GL_TEXTURE2);
    // Bound before the element buffer, which is recorded in the current vertex array; the other
    // way round, this array would hold none.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBindBuffer(GL_UNIFORM_BUFFER, buffers[2]);
    glBufferData(GL_UNIFORM_BUFFER, 256, nullptr, GL_STATIC_DRAW);
    for (GLuint index = 0; index < 8; ++index) glBindBufferBase(GL_UNIFORM_BUFFER, index, buffers[2]);
    // glBindBufferBase also sets the general binding, so another buffer goes there last. The
    // indexed points then hold buffers[2] and the general one buffers[3].
    glBindBuffer(GL_UNIFORM_BUFFER, buffers[3]);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffers[4]);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[5]);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[6]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Alignments of 2 and 8 both differ from the initial 4, so a reset to the default is caught as
    // well.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GLuint program = HostProgram();
    glUseProgram(program);
    // Catches a bad setup call before the ocean is made, a failed link included: glUseProgram
    // raises an error for a program that did not link.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Bindings before = ReadBindings();

    ASSERT_TRUE(scene.CreateOcean());

    const Bindings after = ReadBindings();
    // Both readings fill the same names, so at() finds each one; a mismatch is reported under its
    // name.
    for (const auto& [name, value] : before) EXPECT_EQ(after.at(name), value) << name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A current program is only marked for deletion, so it is released first.
    glUseProgram(0);
    glDeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(RendererTypes, OceanCreationBindings,
                         testing::Values(OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_BINDLESS));

} // namespace
