#pragma once
// The fixed-function state descriptions the renderer's parts start from;
// each part changes what its draws need and creates its state objects.
#include <HalvaneD3D11/d3d11.h>

namespace Marova {

// Every channel, or colour without alpha where the host keeps the target's
// alpha (keepAlpha).
constexpr UINT8 ColorWriteMaskDX11(bool keepAlpha)
{
    return static_cast<UINT8>(keepAlpha ? D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_GREEN |
                                              D3D11_COLOR_WRITE_ENABLE_BLUE
                                        : static_cast<int>(D3D11_COLOR_WRITE_ENABLE_ALL));
}

// Depth tested with compare and written as write says; no stencil test.
D3D11_DEPTH_STENCIL_DESC DepthStateDescDX11(D3D11_DEPTH_WRITE_MASK write, D3D11_COMPARISON_FUNC compare);

// Filled triangles culled as cull says, with depth clipping and
// multisampling; no depth bias, no scissor.
D3D11_RASTERIZER_DESC SolidRasterizerDescDX11(D3D11_CULL_MODE cull, bool frontCounterClockwise);

// Render target 0 blends colour as source * source + destination * destination
// and alpha as sourceAlpha and destinationAlpha say (both added), writing the
// channels of writeMask.
D3D11_BLEND_DESC BlendDescDX11(D3D11_BLEND source, D3D11_BLEND destination, D3D11_BLEND sourceAlpha,
                               D3D11_BLEND destinationAlpha, UINT8 writeMask = D3D11_COLOR_WRITE_ENABLE_ALL);

} // namespace Marova
