/*
 * Checks the names that the ShaderFileNames functions build from a renderer, a coordinate system,
 * a stage and a grid shape. Most cases go through a fixture that empties the process-wide
 * Configuration before and after each test, so a prefix or file name set in one cannot reach the
 * next. The ocean names run as a parameterised table, the other shaders as single expectations.
 */
#include <Marova/Configuration.h>

#include "base/ShaderFileNames.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Marova;

namespace {

class ShaderFileNamesTest : public testing::Test {
protected:
    void SetUp() override { Configuration::Clear(); }
    void TearDown() override { Configuration::Clear(); }
};

struct OceanCase {
    const char* name;
    RendererType renderer;
    CoordinateSystem coordinates;
    bool fragment;
    bool patch;
    const char* expected;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// OceanCase; without it a failing case would print as raw bytes.
void PrintTo(const OceanCase& c, std::ostream* os) { *os << c.name; }

class OceanShaderNameTest : public ShaderFileNamesTest, public testing::WithParamInterface<OceanCase> {};

TEST_P(OceanShaderNameTest, NameFollowsRendererShapeAndStage)
{
    const OceanCase& c = GetParam();
    EXPECT_EQ(GetOceanShaderFileName(c.renderer, c.coordinates, c.fragment, c.patch), c.expected);
}

// OpenGL names differ by stage, while Direct3D keeps one .fx name: DIRECTX9 with fragment and
// patch set gives "ellipsoid-fft-patch.fx", with no mark of the stage. SPHERICAL_YUP shares the
// ellipsoid files with WGS84. The case names become test names, so they must be unique and use
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Names, OceanShaderNameTest,
    testing::Values(
        OceanCase{"FlatGrid", OPENGL_CORE_A, FLAT_YUP, false, false, "projgrid-flat-fft.glsl"},
        OceanCase{"FlatPatch", OPENGL_CORE_A, FLAT_YUP, false, true, "projgrid-flat-fft-patch.glsl"},
        // The fragment shader is shared by grid and patch.
        OceanCase{"FlatPatchFragment", OPENGL_CORE_A, FLAT_YUP, true, true, "ocean-frag-flat-fft.glsl"},
        OceanCase{"Wgs84Patch", OPENGL_LEGACY, WGS84_ZUP, false, true, "projgrid-ellipsoid-fft-patch.glsl"},
        OceanCase{"SphereFragment", OPENGL_BINDLESS, SPHERICAL_YUP, true, false, "ocean-frag-ellipsoid-fft.glsl"},
        OceanCase{"Direct3DFlat", DIRECTX11, FLAT_ZUP, false, false, "flat-fft.fx"},
        OceanCase{"Direct3DFragmentPatch", DIRECTX9, WGS84_YUP, true, true, "ellipsoid-fft-patch.fx"}),
    [](const testing::TestParamInfo<OceanCase>& info) { return info.param.name; });

TEST_F(ShaderFileNamesTest, OtherShadersAddFragSuffix)
{
    EXPECT_EQ(GetParticleShaderFileName(OPENGL_CORE_B, false), "particle.glsl");
    EXPECT_EQ(GetParticleShaderFileName(OPENGL_CORE_B, true), "particle-frag.glsl");
    EXPECT_EQ(GetDecalShaderFileName(OPENGL_LEGACY, true), "decal-frag.glsl");
    EXPECT_EQ(GetGodRaysShaderFileName(OPENGL_CORE_C, false), "godrays.glsl");
    EXPECT_EQ(GetDecalShaderFileName(DIRECTX11, false), "decal.fx");
}

TEST_F(ShaderFileNamesTest, PrefixComesFromConfiguration)
{
    // The prefix is joined as it stands, so the slash has to be part of the configured value.
    Configuration::Set("shader-filename-prefix", "GL4/");
    EXPECT_EQ(GetOceanShaderFileName(OPENGL_CORE_A, FLAT_ZUP, false, false), "GL4/projgrid-flat-fft.glsl");
    EXPECT_EQ(GetGodRaysShaderFileName(OPENGL_CORE_A, true), "GL4/godrays-frag.glsl");
}

TEST_F(ShaderFileNamesTest, UserFunctionFilesDefaultOrConfigured)
{
    // The defaults must be read first, while both keys are still absent.
    EXPECT_STREQ(GetUserShaderFileName(), "user-functions.glsl");
    EXPECT_STREQ(GetUserVertexShaderFileName(), "user-vert-functions.glsl");
    Configuration::Set("user-shader-functions-filename", "mine.glsl");
    Configuration::Set("user-vert-shader-functions-filename", "mine-vert.glsl");
    EXPECT_STREQ(GetUserShaderFileName(), "mine.glsl");
    EXPECT_STREQ(GetUserVertexShaderFileName(), "mine-vert.glsl");
}

TEST_F(ShaderFileNamesTest, ModuleSuffix)
{
    EXPECT_STREQ(GetDLLSuffix(), "-MT-DLL");
}

TEST(ShaderFileNamesForEnvironmentTest, NullEnvironmentGivesNoName)
{
    // The cast gives the null pointer a type, which selects the overload taking an Environment.
    EXPECT_TRUE(GetOceanShaderFileName(static_cast<const Environment*>(nullptr), false, false).empty());
    EXPECT_TRUE(GetParticleShaderFileName(static_cast<const Environment*>(nullptr), true).empty());
}

} // namespace
