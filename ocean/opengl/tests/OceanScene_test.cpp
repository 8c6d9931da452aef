// The ocean drawn with the grid shaders of the resource folder: a frame
// raises no OpenGL error on any OpenGL renderer type, and every sampler of
// the grid and patch programs reads a unit of its own, whether or not its
// texture is ever bound.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/grid/GridSamplerUnitsOpenGL.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "support/OceanScene.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

class OceanSceneRealShaderTest : public testing::TestWithParam<RendererType> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }
    // Null if the ocean's grid is not the OpenGL one. Needs a created ocean, and looks up the
    // default camera's container with no stream given.
    EffectContainerGL* Container()
    {
        auto* grid = dynamic_cast<ProjectedGridOpenGL*>(scene_.GetOcean()->GetProjectedGrid());
        return grid ? grid->GetEffectContainer(nullptr, scene_.GetEnvironment()->GetDefaultCamera()) : nullptr;
    }
    OceanScene scene_;
};

TEST_P(OceanSceneRealShaderTest, FrameRaisesNoErrorAndDrawsTheSea)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(GetParam()));
    ASSERT_TRUE(scene_.CreateOcean());
    // OpenGL can hold several error flags and returns one per call, so they are drained until none
    // is left. An error found after the frame then belongs to the frame.
    while (glGetError() != GL_NO_ERROR) {
    }
    scene_.DrawFrame(1.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_NE(Container(), nullptr);
    EXPECT_NE(Container()->GetProgram(), 0u);
    // The patch program is built along with the grid's, although this frame does not show which of
    // the two drew.
    EXPECT_NE(Container()->GetPatchProgram(), 0u);

    // Rows are bottom first: sea below the horizon, the cleared sky above.
    const std::vector<std::uint8_t> pixels = scene_.Pixels();
    auto background = [&](int x, int y) {
        // Each pixel is four bytes; the first three are compared, so alpha plays no part.
        return std::memcmp(&pixels[(static_cast<std::size_t>(y) * OceanScene::kWidth + x) * 4],
                           OceanScene::kBackground, 3) == 0;
    };
    EXPECT_FALSE(background(OceanScene::kWidth / 2, 4));
    EXPECT_TRUE(background(OceanScene::kWidth / 2, OceanScene::kHeight - 4));
}

// Each active sampler of the program: its name, GLSL type and unit.
struct ActiveSampler {
    std::string name;
    GLenum type;
    GLint unit;
};

// Walks the program's active uniforms and keeps the 2D and cube map samplers that have a location.
// Samplers the linker dropped are not active and so do not appear.
std::vector<ActiveSampler> ActiveSamplers(GLuint program)
{
    std::vector<ActiveSampler> samplers;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        const GLint location = glGetUniformLocation(program, name);
        // Handles in a uniform block (bindless textures) have no unit.
        if ((type != GL_SAMPLER_2D && type != GL_SAMPLER_CUBE) || location == -1) continue;
        // The value of a sampler uniform is its unit number, 0 until something sets it.
        GLint unit = -1;
        glGetUniformiv(program, location, &unit);
        samplers.push_back({name, type, unit});
    }
    return samplers;
}

GLint TableUnit(const std::string& name)
{
    // The table holds OpenGL enums, so GL_TEXTURE0 + 8 becomes 8, the form a sampler uniform
    // holds. A name the table lacks gives -1.
    for (const SamplerUnit& entry : kGridSamplerUnits)
        if (name == entry.name) return static_cast<GLint>(entry.unit - GL_TEXTURE0);
    return -1;
}

void ExpectOwnUnits(GLuint program, const char* which)
{
    SCOPED_TRACE(which);
    ASSERT_NE(program, 0u);
    const std::vector<ActiveSampler> samplers = ActiveSamplers(program);
    // With no samplers the loop below would pass without checking anything.
    EXPECT_FALSE(samplers.empty());
    std::map<GLint, GLenum> typeOfUnit;
    for (const ActiveSampler& sampler : samplers) {
        EXPECT_NE(TableUnit(sampler.name), -1) << sampler.name << " has no fixed unit";
        EXPECT_EQ(sampler.unit, TableUnit(sampler.name)) << sampler.name;
        // emplace keeps the first type seen on a unit. A 2D sampler on a cube map's unit therefore
        // fails here, as a draw with such a program would fail in OpenGL. Two samplers of one type
        // pass; that their units differ is left to the table's own test.
        const auto found = typeOfUnit.emplace(sampler.unit, sampler.type);
        EXPECT_EQ(found.first->second, sampler.type) << sampler.name << " shares unit " << sampler.unit;
    }
}

TEST_P(OceanSceneRealShaderTest, SamplersHoldTheirUnitsFromLinkingOn)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(GetParam()));
    ASSERT_TRUE(scene_.CreateOcean());
    ASSERT_NE(Container(), nullptr);
    // Before any frame: nothing has bound a texture yet.
    ExpectOwnUnits(Container()->GetProgram(), "grid program, linked");
    ExpectOwnUnits(Container()->GetPatchProgram(), "patch program, linked");
    // Drawing sets uniforms and binds textures, and must not move a sampler to another unit.
    scene_.DrawFrame(1.0);
    ExpectOwnUnits(Container()->GetProgram(), "grid program, drawn");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(RendererTypes, OceanSceneRealShaderTest,
                         testing::Values(OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_CORE_B, OPENGL_CORE_C,
                                         OPENGL_BINDLESS));

// Needs no context, since it reads only the table. A sampler nobody sets reads unit 0, so keeping
// that unit for the cube map alone means a forgotten 2D sampler clashes with it and is noticed.
TEST(OceanSceneSamplerTable, OnlyTheCubeMapUsesUnitZeroAndNoUnitIsShared)
{
    std::map<GLenum, int> uses;
    for (const SamplerUnit& entry : kGridSamplerUnits) ++uses[entry.unit];
    // Counts distinct units: two entries on the same unit would make the map one smaller than the
    // table.
    EXPECT_EQ(uses.size(), static_cast<std::size_t>(kGridSamplerCount));
    EXPECT_EQ(GetGridSamplerUnit(kCubeMapSampler), static_cast<GLenum>(GL_TEXTURE0));
    EXPECT_STREQ(kGridSamplerUnits[kCubeMapSampler].name, "marv_cubeMap");
    EXPECT_EQ(GetGridSamplerUnitIndex(kDisplacementTextureSampler), 8);
}

} // namespace
