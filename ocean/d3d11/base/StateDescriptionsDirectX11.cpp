/*
 * Fills in Direct3D 11 depth, rasterizer and blend descriptions and returns them by value, so a
 * caller can alter its copy before creating a state object from it. Each starts zeroed, so a field
 * not assigned here is 0.
 */
#include "StateDescriptionsDirectX11.h"

namespace Marova {

D3D11_DEPTH_STENCIL_DESC DepthStateDescDX11(D3D11_DEPTH_WRITE_MASK write, D3D11_COMPARISON_FUNC compare)
{
    D3D11_DEPTH_STENCIL_DESC depth = {};
    depth.DepthEnable = TRUE;
    depth.DepthWriteMask = write;
    depth.DepthFunc = compare;
    depth.StencilEnable = FALSE;
    depth.StencilReadMask = 0xff;
    depth.StencilWriteMask = 0xff;
    // These operations have no effect while StencilEnable is FALSE. They are set because 0 is not
    // a value of the stencil and comparison enumerations, so the zeroed description would hold
    // invalid ones.
    depth.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_REPLACE, D3D11_COMPARISON_ALWAYS};
    depth.BackFace = depth.FrontFace;
    return depth;
}

D3D11_RASTERIZER_DESC SolidRasterizerDescDX11(D3D11_CULL_MODE cull, bool frontCounterClockwise)
{
    D3D11_RASTERIZER_DESC raster = {};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = cull;
    raster.FrontCounterClockwise = frontCounterClockwise ? TRUE : FALSE;
    raster.DepthBias = 0;
    raster.DepthClipEnable = TRUE;
    raster.ScissorEnable = FALSE;
    raster.MultisampleEnable = TRUE;
    raster.AntialiasedLineEnable = TRUE;
    return raster;
}

D3D11_BLEND_DESC BlendDescDX11(D3D11_BLEND source, D3D11_BLEND destination, D3D11_BLEND sourceAlpha,
                               D3D11_BLEND destinationAlpha, UINT8 writeMask)
{
    D3D11_BLEND_DESC blend = {};
    blend.AlphaToCoverageEnable = FALSE;
    // With independent blending off, Direct3D applies RenderTarget[0] to every target, so the
    // other entries can stay zeroed.
    blend.IndependentBlendEnable = FALSE;
    D3D11_RENDER_TARGET_BLEND_DESC& target = blend.RenderTarget[0];
    target.BlendEnable = TRUE;
    target.SrcBlend = source;
    target.DestBlend = destination;
    target.BlendOp = D3D11_BLEND_OP_ADD;
    target.SrcBlendAlpha = sourceAlpha;
    target.DestBlendAlpha = destinationAlpha;
    target.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    target.RenderTargetWriteMask = writeMask;
    return blend;
}

} // namespace Marova
