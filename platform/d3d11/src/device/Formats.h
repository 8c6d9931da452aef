#pragma once
// What the layer knows of each format: texel size, components and kind.
#include <HalvaneD3D11/dxgiformat.h>

namespace D3D11Headless {

enum class FormatKind { Unknown, Float, Half, UNorm, UInt, Typeless, Depth };

struct FormatInfo {
    unsigned bytes = 0;       // per texel (per element for buffers)
    unsigned components = 0;
    FormatKind kind = FormatKind::Unknown;
    const char* name = "DXGI_FORMAT_UNKNOWN";
};

const FormatInfo& InfoOf(DXGI_FORMAT format);
bool IsKnownFormat(DXGI_FORMAT format);
// A view of format viewFormat may look at a resource of resourceFormat:
// the same format, or a typeless resource format of the same texel size.
bool FormatsCompatible(DXGI_FORMAT resourceFormat, DXGI_FORMAT viewFormat);
// Formats a render target may have (float, half and unorm colours).
bool IsRenderableColor(DXGI_FORMAT format);

// Levels of a full mip chain for a width x height image.
unsigned FullMipCount(unsigned width, unsigned height);

} // namespace D3D11Headless
