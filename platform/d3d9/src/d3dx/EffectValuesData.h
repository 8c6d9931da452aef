#pragma once
// What an EffectValues shows: a copy of an effect's parameter values and
// textures, read through the effect's layout.
#include <HalvaneD3D9Test/EffectValues.h>

#include "EffectProgram.h"

namespace D3D9Test {

struct EffectValues::Data {
    ID3DXEffect* effect = nullptr;
    std::string technique;
    std::string pass;
    std::shared_ptr<const D3D9Headless::EffectProgram> program;
    std::vector<std::vector<unsigned char>> buffers;  // per constant buffer of the layout
    std::vector<IDirect3DBaseTexture9*> textures;      // per texture parameter
};

} // namespace D3D9Test
