#pragma once
// The macros the Direct3D 9 effects are compiled with: what the device's
// pixel shaders can do and what the configuration switches on, in a fixed
// order. The Direct3D 9 renderer turns the list into its macro table.
#include <Marova/MarovaAllocator.h>

#include <vector>

namespace Marova {

struct ShaderMacro {
    MarovaString name;
    MarovaString definition;
};
using ShaderMacroList = std::vector<ShaderMacro, MarovaAllocator<ShaderMacro>>;

// "DX9" first, then the pixel-shader-3.0, HDR and breaking-wave entries, the
// default depth, the array limits, the wake switches, the configuration's
// switches (base/ShaderSwitchList.inc; below pixel shader 3.0 those that need
// it are left out and FAST_FRESNEL is set) and the detail factor. The
// wake-array limits default to 25, the limits the Direct3D 9 wake manager
// looks the arrays up with.
ShaderMacroList BuildDX9ShaderMacros(bool pixelShader30, bool hdr, bool breakingWaves);

} // namespace Marova
