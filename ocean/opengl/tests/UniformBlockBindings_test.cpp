// Every draw the ocean makes (grid, patch, sprays, decals and, under water,
// god rays) reads each active uniform block of the bound program from a
// buffer of its own, at least as large as the block: two
// blocks on one binding point would read each other's data (the wake loops
// would run over the parameter block's bytes as their counts). With no wake
// source in the scene, the wake counts read zero.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/base/OpenGLImmediateStream.h"
#include "support/OceanScene.h"

#include "decals/DecalManager.h"
#include "opengl/base/EnvironmentOpenGL.h"
#include "godrays/GodRays.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// Checks the blocks of the current program before each draw it forwards.
class BlockCheckingStream : public OpenGLImmediateStream {
public:
    using OpenGLImmediateStream::OpenGLImmediateStream;

    void DrawArrays(unsigned mode, int first, int count) override
    {
        Check();
        OpenGLImmediateStream::DrawArrays(mode, first, count);
    }
    void MultiDrawArrays(unsigned mode, const int* first, const int* count, int drawCount) override
    {
        Check();
        OpenGLImmediateStream::MultiDrawArrays(mode, first, count, drawCount);
    }
    void DrawElements(unsigned mode, int count, unsigned type, const void* indices) override
    {
        Check();
        OpenGLImmediateStream::DrawElements(mode, count, type, indices);
    }
    void MultiDrawElements(unsigned mode, const int* count, unsigned type, const void* const* indices,
                           int drawCount) override
    {
        Check();
        OpenGLImmediateStream::MultiDrawElements(mode, count, type, indices, drawCount);
    }
    void DrawArraysIndirect(unsigned mode, const void* indirect) override
    {
        Check();
        OpenGLImmediateStream::DrawArraysIndirect(mode, indirect);
    }
    void MultiDrawArraysIndirect(unsigned mode, const void* indirect, int drawCount, int stride) override
    {
        Check();
        OpenGLImmediateStream::MultiDrawArraysIndirect(mode, indirect, drawCount, stride);
    }
    void DrawElementsIndirect(unsigned mode, unsigned type, const void* indirect) override
    {
        Check();
        OpenGLImmediateStream::DrawElementsIndirect(mode, type, indirect);
    }
    void MultiDrawElementsIndirect(unsigned mode, unsigned type, const void* indirect, int drawCount,
                                   int stride) override
    {
        Check();
        OpenGLImmediateStream::MultiDrawElementsIndirect(mode, type, indirect, drawCount, stride);
    }

    int draws = 0;
    std::set<GLint> programsSeen;
    std::set<std::string> blocksSeen;
    std::vector<std::string> faults;

private:
    void Check()
    {
        ++draws;
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        if (!program) return;
        programsSeen.insert(program);
        GLint blocks = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        std::map<GLint, std::string> byBinding;
        for (GLint index = 0; index < blocks; ++index) {
            char name[128] = {};
            glGetActiveUniformBlockName(program, index, sizeof name, nullptr, name);
            blocksSeen.insert(name);
            GLint binding = 0, size = 0;
            glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_BINDING, &binding);
            glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            std::ostringstream where;
            where << "program " << program << ", block " << name << " at binding " << binding << ": ";
            if (!byBinding.emplace(binding, name).second)
                faults.push_back(where.str() + "shares its binding with " + byBinding[binding]);
            GLint buffer = 0;
            glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, binding, &buffer);
            if (!buffer) {
                faults.push_back(where.str() + "no buffer bound");
                continue;
            }
            const GLint available = BoundBytes(binding, buffer);
            if (available < size) {
                std::ostringstream text;
                text << where.str() << available << " bytes bound for a block of " << size;
                faults.push_back(text.str());
            }
            if (std::string(name) == "marv_WakeParameters") CheckNoWakes(program, buffer, where.str());
        }
    }

    // The bytes a binding point offers: its range, or the whole buffer.
    static GLint BoundBytes(GLint binding, GLint buffer)
    {
        GLint64 rangeStart = 0, rangeSize = 0;
        glGetInteger64i_v(GL_UNIFORM_BUFFER_START, binding, &rangeStart);
        glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, binding, &rangeSize);
        if (rangeSize > 0) return static_cast<GLint>(rangeSize);
        GLint bufferSize = 0;
        glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &bufferSize);
        return bufferSize - static_cast<GLint>(rangeStart);
    }

    // Every count of the wake block ("marv_num...") reads zero.
    void CheckNoWakes(GLint program, GLint buffer, const std::string& where)
    {
        for (const char* count : {"marv_numPropWashes", "marv_numCircularWaves", "marv_numKelvinWakes",
                                  "marv_numLeewardDampeners"}) {
            GLuint uniform = GL_INVALID_INDEX;
            glGetUniformIndices(program, 1, &count, &uniform);
            if (uniform == GL_INVALID_INDEX) continue;
            GLint offset = -1;
            glGetActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_OFFSET, &offset);
            std::int32_t value = -1;
            glGetNamedBufferSubData(buffer, offset, sizeof value, &value);
            if (value != 0) {
                std::ostringstream text;
                text << where << count << " reads " << value;
                faults.push_back(text.str());
            }
        }
    }
};

class UniformBlockBindings : public testing::TestWithParam<RendererType> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }
    OceanScene scene_;
};

TEST_P(UniformBlockBindings, EveryBlockOfEveryDrawHasABufferOfItsOwn)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(GetParam()));
    ASSERT_TRUE(scene_.CreateOcean());
    BlockCheckingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    Ocean* ocean = scene_.GetOcean();

    // A frame with everything on and a decal in view, then host geometry
    // drawn with the patch program, then a frame under water with god rays.
    Decal* decal = ocean->AddDecal(1, 20.0, Vector3(0.0, 0.0, -60.0));
    ocean->Draw(1.0, true, true, true, &stream, nullptr);
    ASSERT_TRUE(ocean->SetPatchShader(1.0, 12, 0, false, nullptr, false, &stream, nullptr));
    stream.DrawArrays(GL_TRIANGLES, 0, 3);
    ocean->UnsetPatchShader(1.0, nullptr, false, &stream, nullptr);
    ocean->EnableGodRays(true);
    scene_.SetView(Vector3(0.0, -6.0, 0.0), Vector3(0.0, -0.35, -1.0), Vector3(0.0, 1.0, 0.0));
    ocean->Draw(1.5, true, true, false, &stream, nullptr);

    EXPECT_GE(stream.draws, 4);
    // The blocks the grid and patch programs declare, and the programs of
    // the decals and god rays, were among those checked.
    EXPECT_TRUE(stream.blocksSeen.count("marv_ShaderParameters_UBO"));
    EXPECT_TRUE(stream.blocksSeen.count("marv_WakeParameters"));
    Camera* camera = scene_.GetEnvironment()->GetDefaultCamera();
    for (const std::uint64_t program :
         {ocean->GetDecalManager()->GetShader(&stream, camera), ocean->GetGodRays()->GetShader(&stream, camera)})
        EXPECT_TRUE(stream.programsSeen.count(static_cast<GLint>(program))) << program;
    ocean->RemoveDecal(decal);
    for (const std::string& fault : stream.faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(RendererTypes, UniformBlockBindings,
                         testing::Values(OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_CORE_B, OPENGL_CORE_C,
                                         OPENGL_BINDLESS));

} // namespace
