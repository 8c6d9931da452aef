#pragma once
// What an EffectValues shows: a copy of an effect's constant buffers and
// texture bindings, read through the effect's layout.
#include <HalvaneD3D11Test/EffectValues.h>

#include "EffectProgram.h"

namespace D3D11Test {

struct EffectValues::Data {
    std::string sourceName;
    std::string technique;
    std::string pass;
    std::shared_ptr<const D3D11Headless::EffectProgram> program;
    std::vector<std::vector<unsigned char>> buffers;  // per constant buffer of the layout
    std::vector<ID3D11ShaderResourceView*> views;     // per t register
};

} // namespace D3D11Test
