#pragma once
// Texel sizes and kinds of the formats this layer keeps in memory, and what
// its clears and mip filters do with them.
#include <HalvaneD3D9/d3d9types.h>

#include <string>

namespace D3D9Headless {

enum class FormatKind {
    Unknown,
    Unorm8,   // channels of one byte (A8R8G8B8 and kin, L8, A8L8)
    Float32,  // channels of one float (R32F, G32R32F, A32B32G32R32F)
    Other,    // kept in memory, neither cleared per channel nor filtered (16-bit formats)
    Depth,
    Index,
};

struct FormatInfo {
    UINT bytes = 0;  // per texel (per index)
    FormatKind kind = FormatKind::Unknown;
    UINT channels = 0;
    const char* name = "";
};

const FormatInfo& InfoOf(D3DFORMAT format);
bool IsTextureFormat(D3DFORMAT format);
std::string FormatName(D3DFORMAT format);

// Bytes of one texel of the format for a clear colour (D3DCOLOR ARGB) or a
// depth and stencil value; false for formats a clear does not know.
bool ClearTexel(D3DFORMAT format, D3DCOLOR color, unsigned char* texel);
bool DepthTexel(D3DFORMAT format, float z, DWORD stencil, unsigned char* texel);

// Levels of a full mip chain down to 1 x 1.
UINT FullMipCount(UINT width, UINT height);

} // namespace D3D9Headless
