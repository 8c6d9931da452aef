#pragma once
// What an effect pass's Apply leaves on a context for the draws that follow:
// the values it uploaded and the shaders it bound. The values count as in
// force while those shaders stay bound.
#include <HalvaneD3D11Test/EffectValues.h>
#include <HalvaneD3D11Test/PipelineState.h>

#include <array>
#include <memory>

namespace D3D11Headless {

struct AppliedPass {
    std::shared_ptr<const D3D11Test::EffectValues> values;
    std::array<bool, D3D11Test::kStageCount> setsStage{};
    std::array<ID3D11DeviceChild*, D3D11Test::kStageCount> shaders{};
};

} // namespace D3D11Headless
