#pragma once
// Compile targets: shader profiles ("vs_5_0", "ps_4_0_level_9_3", "vs_3_0")
// and effect targets ("fx_5_0", "fx_2_0").
#include <HalvaneFX/EffectSyntax.h>

#include <string>

namespace HalvaneFX {

struct ShaderProfile {
    bool isEffect = false;  // fx_*
    ShaderStage stage = ShaderStage::Vertex;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned level9 = 0;  // 91 or 93 for the *_4_0_level_9_x profiles, else 0

    // The shader model as major * 10 + minor (vs_4_0_level_9_3: 40).
    unsigned Model() const { return major * 10 + minor; }
};

// False for names that are no known target.
bool ParseShaderProfile(const std::string& name, ShaderProfile& profile);

} // namespace HalvaneFX
