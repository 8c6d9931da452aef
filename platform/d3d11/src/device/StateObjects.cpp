#include "StateObjects.h"

namespace D3D11Headless {

namespace {

bool SameOp(const D3D11_DEPTH_STENCILOP_DESC& a, const D3D11_DEPTH_STENCILOP_DESC& b)
{
    return a.StencilFailOp == b.StencilFailOp && a.StencilDepthFailOp == b.StencilDepthFailOp
           && a.StencilPassOp == b.StencilPassOp && a.StencilFunc == b.StencilFunc;
}

bool ValidComparison(D3D11_COMPARISON_FUNC f) { return f >= D3D11_COMPARISON_NEVER && f <= D3D11_COMPARISON_ALWAYS; }
bool ValidStencilOp(D3D11_STENCIL_OP op) { return op >= D3D11_STENCIL_OP_KEEP && op <= D3D11_STENCIL_OP_DECR; }
bool ValidBlend(D3D11_BLEND b)
{
    return (b >= D3D11_BLEND_ZERO && b <= D3D11_BLEND_SRC_ALPHA_SAT) || b == D3D11_BLEND_BLEND_FACTOR
           || b == D3D11_BLEND_INV_BLEND_FACTOR;
}
bool ValidBlendOp(D3D11_BLEND_OP op) { return op >= D3D11_BLEND_OP_ADD && op <= D3D11_BLEND_OP_MAX; }
bool ValidAddress(D3D11_TEXTURE_ADDRESS_MODE m)
{
    return m >= D3D11_TEXTURE_ADDRESS_WRAP && m <= D3D11_TEXTURE_ADDRESS_MIRROR_ONCE;
}
// Blend factors that read colour cannot be alpha factors.
bool IsColorFactor(D3D11_BLEND b)
{
    return b == D3D11_BLEND_SRC_COLOR || b == D3D11_BLEND_INV_SRC_COLOR || b == D3D11_BLEND_DEST_COLOR
           || b == D3D11_BLEND_INV_DEST_COLOR;
}

} // namespace

bool SameDesc(const D3D11_BLEND_DESC& a, const D3D11_BLEND_DESC& b)
{
    if (a.AlphaToCoverageEnable != b.AlphaToCoverageEnable || a.IndependentBlendEnable != b.IndependentBlendEnable)
        return false;
    for (int i = 0; i < 8; ++i) {
        const D3D11_RENDER_TARGET_BLEND_DESC& x = a.RenderTarget[i];
        const D3D11_RENDER_TARGET_BLEND_DESC& y = b.RenderTarget[i];
        if (x.BlendEnable != y.BlendEnable || x.SrcBlend != y.SrcBlend || x.DestBlend != y.DestBlend
            || x.BlendOp != y.BlendOp || x.SrcBlendAlpha != y.SrcBlendAlpha || x.DestBlendAlpha != y.DestBlendAlpha
            || x.BlendOpAlpha != y.BlendOpAlpha || x.RenderTargetWriteMask != y.RenderTargetWriteMask)
            return false;
    }
    return true;
}

bool SameDesc(const D3D11_DEPTH_STENCIL_DESC& a, const D3D11_DEPTH_STENCIL_DESC& b)
{
    return a.DepthEnable == b.DepthEnable && a.DepthWriteMask == b.DepthWriteMask && a.DepthFunc == b.DepthFunc
           && a.StencilEnable == b.StencilEnable && a.StencilReadMask == b.StencilReadMask
           && a.StencilWriteMask == b.StencilWriteMask && SameOp(a.FrontFace, b.FrontFace) && SameOp(a.BackFace, b.BackFace);
}

bool SameDesc(const D3D11_RASTERIZER_DESC& a, const D3D11_RASTERIZER_DESC& b)
{
    return a.FillMode == b.FillMode && a.CullMode == b.CullMode && a.FrontCounterClockwise == b.FrontCounterClockwise
           && a.DepthBias == b.DepthBias && a.DepthBiasClamp == b.DepthBiasClamp
           && a.SlopeScaledDepthBias == b.SlopeScaledDepthBias && a.DepthClipEnable == b.DepthClipEnable
           && a.ScissorEnable == b.ScissorEnable && a.MultisampleEnable == b.MultisampleEnable
           && a.AntialiasedLineEnable == b.AntialiasedLineEnable;
}

bool SameDesc(const D3D11_SAMPLER_DESC& a, const D3D11_SAMPLER_DESC& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.BorderColor[i] != b.BorderColor[i]) return false;
    return a.Filter == b.Filter && a.AddressU == b.AddressU && a.AddressV == b.AddressV && a.AddressW == b.AddressW
           && a.MipLODBias == b.MipLODBias && a.MaxAnisotropy == b.MaxAnisotropy && a.ComparisonFunc == b.ComparisonFunc
           && a.MinLOD == b.MinLOD && a.MaxLOD == b.MaxLOD;
}

std::string CheckDesc(const D3D11_BLEND_DESC& desc)
{
    int targets = desc.IndependentBlendEnable ? 8 : 1;
    for (int i = 0; i < targets; ++i) {
        const D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[i];
        std::string where = "RenderTarget[" + std::to_string(i) + "]";
        if (rt.RenderTargetWriteMask > 15) return where + ".RenderTargetWriteMask has bits beyond RGBA";
        if (!rt.BlendEnable) continue;
        if (!ValidBlend(rt.SrcBlend) || !ValidBlend(rt.DestBlend) || !ValidBlend(rt.SrcBlendAlpha)
            || !ValidBlend(rt.DestBlendAlpha))
            return where + " has an invalid blend factor";
        if (!ValidBlendOp(rt.BlendOp) || !ValidBlendOp(rt.BlendOpAlpha)) return where + " has an invalid blend operation";
        if (IsColorFactor(rt.SrcBlendAlpha) || IsColorFactor(rt.DestBlendAlpha))
            return where + " uses a colour blend factor for alpha";
    }
    return "";
}

std::string CheckDesc(const D3D11_DEPTH_STENCIL_DESC& desc)
{
    if (desc.DepthWriteMask != D3D11_DEPTH_WRITE_MASK_ZERO && desc.DepthWriteMask != D3D11_DEPTH_WRITE_MASK_ALL)
        return "DepthWriteMask is invalid";
    if (desc.DepthEnable && !ValidComparison(desc.DepthFunc)) return "DepthFunc is invalid";
    for (const D3D11_DEPTH_STENCILOP_DESC* face : {&desc.FrontFace, &desc.BackFace}) {
        if (!ValidStencilOp(face->StencilFailOp) || !ValidStencilOp(face->StencilDepthFailOp)
            || !ValidStencilOp(face->StencilPassOp) || !ValidComparison(face->StencilFunc))
            return "a stencil operation or function is invalid";
    }
    return "";
}

std::string CheckDesc(const D3D11_RASTERIZER_DESC& desc)
{
    if (desc.FillMode != D3D11_FILL_SOLID && desc.FillMode != D3D11_FILL_WIREFRAME) return "FillMode is invalid";
    if (desc.CullMode < D3D11_CULL_NONE || desc.CullMode > D3D11_CULL_BACK) return "CullMode is invalid";
    return "";
}

std::string CheckDesc(const D3D11_SAMPLER_DESC& desc)
{
    if (!ValidAddress(desc.AddressU) || !ValidAddress(desc.AddressV) || !ValidAddress(desc.AddressW))
        return "an address mode is invalid";
    if (desc.MaxAnisotropy > 16) return "MaxAnisotropy is above 16";
    if (desc.MinLOD > desc.MaxLOD) return "MinLOD is above MaxLOD";
    return "";
}

} // namespace D3D11Headless
