/*
 * Turns a profile name such as ps_4_0_level_9_3 into its separate facts by searching one constant
 * table. ParseShaderProfile copies the matching row into the caller's ShaderProfile, so supporting
 * another profile means adding a row and leaving the function alone.
 */
#include <HalvaneFX/ShaderProfile.h>

#include <cstring>

namespace HalvaneFX {

namespace {

struct KnownProfile {
    const char* name;
    bool isEffect;
    // The four fx_ rows hold Vertex here although an effect target has no single stage, so read
    // isEffect before relying on stage.
    ShaderStage stage;
    // minor is not always the digit in the name: vs_2_a and ps_2_a store 1, ps_2_b stores 2.
    // level9 is 91 or 93 for the level_9 rows and 0 elsewhere.
    unsigned major, minor, level9;
};

const KnownProfile kProfiles[] = {
    {"fx_2_0", true, ShaderStage::Vertex, 2, 0, 0},
    {"fx_4_0", true, ShaderStage::Vertex, 4, 0, 0},
    {"fx_4_1", true, ShaderStage::Vertex, 4, 1, 0},
    {"fx_5_0", true, ShaderStage::Vertex, 5, 0, 0},
    {"vs_2_0", false, ShaderStage::Vertex, 2, 0, 0},
    {"vs_2_a", false, ShaderStage::Vertex, 2, 1, 0},
    {"vs_3_0", false, ShaderStage::Vertex, 3, 0, 0},
    {"vs_4_0_level_9_1", false, ShaderStage::Vertex, 4, 0, 91},
    {"vs_4_0_level_9_3", false, ShaderStage::Vertex, 4, 0, 93},
    {"vs_4_0", false, ShaderStage::Vertex, 4, 0, 0},
    {"vs_4_1", false, ShaderStage::Vertex, 4, 1, 0},
    {"vs_5_0", false, ShaderStage::Vertex, 5, 0, 0},
    {"ps_2_0", false, ShaderStage::Pixel, 2, 0, 0},
    {"ps_2_a", false, ShaderStage::Pixel, 2, 1, 0},
    {"ps_2_b", false, ShaderStage::Pixel, 2, 2, 0},
    {"ps_3_0", false, ShaderStage::Pixel, 3, 0, 0},
    {"ps_4_0_level_9_1", false, ShaderStage::Pixel, 4, 0, 91},
    {"ps_4_0_level_9_3", false, ShaderStage::Pixel, 4, 0, 93},
    {"ps_4_0", false, ShaderStage::Pixel, 4, 0, 0},
    {"ps_4_1", false, ShaderStage::Pixel, 4, 1, 0},
    {"ps_5_0", false, ShaderStage::Pixel, 5, 0, 0},
    {"gs_4_0", false, ShaderStage::Geometry, 4, 0, 0},
    {"gs_4_1", false, ShaderStage::Geometry, 4, 1, 0},
    {"gs_5_0", false, ShaderStage::Geometry, 5, 0, 0},
    {"hs_5_0", false, ShaderStage::Hull, 5, 0, 0},
    {"ds_5_0", false, ShaderStage::Domain, 5, 0, 0},
    {"cs_4_0", false, ShaderStage::Compute, 4, 0, 0},
    {"cs_4_1", false, ShaderStage::Compute, 4, 1, 0},
    {"cs_5_0", false, ShaderStage::Compute, 5, 0, 0},
};

} // namespace

// The match is exact and case-sensitive. On false, profile keeps whatever the caller had in it.
bool ParseShaderProfile(const std::string& name, ShaderProfile& profile)
{
    for (const KnownProfile& known : kProfiles) {
        if (name != known.name) continue;
        profile.isEffect = known.isEffect;
        profile.stage = known.stage;
        profile.major = known.major;
        profile.minor = known.minor;
        profile.level9 = known.level9;
        return true;
    }
    return false;
}

} // namespace HalvaneFX
