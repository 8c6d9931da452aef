#pragma once
// State objects declared in effect source, e.g.
//   BlendState additive { BlendEnable[0] = TRUE; SrcBlend = SRC_ALPHA; DestBlend = ONE; };
// turned into Direct3D 11 descriptions. Members and values are matched
// without regard to case; members not given keep the Direct3D 11 defaults.
// Blend members without an index apply to render target 0.
#include <HalvaneD3D11/d3d11.h>
#include <HalvaneFX/EffectSyntax.h>

namespace D3D11Headless {

// Each throws HalvaneFX::CompileError naming the member's line.
D3D11_BLEND_DESC BlendDescFrom(const HalvaneFX::EffectSyntax& syntax, const std::vector<HalvaneFX::StateAssignment>& block);
D3D11_DEPTH_STENCIL_DESC DepthStencilDescFrom(const HalvaneFX::EffectSyntax& syntax,
                                              const std::vector<HalvaneFX::StateAssignment>& block);
D3D11_RASTERIZER_DESC RasterizerDescFrom(const HalvaneFX::EffectSyntax& syntax,
                                         const std::vector<HalvaneFX::StateAssignment>& block);
D3D11_SAMPLER_DESC SamplerDescFrom(const HalvaneFX::EffectSyntax& syntax, const std::vector<HalvaneFX::StateAssignment>& block);

} // namespace D3D11Headless
