#include "Formats.h"

namespace D3D11Headless {

namespace {

struct Entry {
    DXGI_FORMAT format;
    FormatInfo info;
};

const Entry kFormats[] = {
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, {16, 4, FormatKind::Typeless, "DXGI_FORMAT_R32G32B32A32_TYPELESS"}},
    {DXGI_FORMAT_R32G32B32A32_FLOAT, {16, 4, FormatKind::Float, "DXGI_FORMAT_R32G32B32A32_FLOAT"}},
    {DXGI_FORMAT_R32G32B32A32_UINT, {16, 4, FormatKind::UInt, "DXGI_FORMAT_R32G32B32A32_UINT"}},
    {DXGI_FORMAT_R32G32B32_FLOAT, {12, 3, FormatKind::Float, "DXGI_FORMAT_R32G32B32_FLOAT"}},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, {8, 4, FormatKind::Half, "DXGI_FORMAT_R16G16B16A16_FLOAT"}},
    {DXGI_FORMAT_R32G32_FLOAT, {8, 2, FormatKind::Float, "DXGI_FORMAT_R32G32_FLOAT"}},
    {DXGI_FORMAT_R8G8B8A8_UNORM, {4, 4, FormatKind::UNorm, "DXGI_FORMAT_R8G8B8A8_UNORM"}},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, {4, 4, FormatKind::UNorm, "DXGI_FORMAT_R8G8B8A8_UNORM_SRGB"}},
    {DXGI_FORMAT_B8G8R8A8_UNORM, {4, 4, FormatKind::UNorm, "DXGI_FORMAT_B8G8R8A8_UNORM"}},
    {DXGI_FORMAT_R32_TYPELESS, {4, 1, FormatKind::Typeless, "DXGI_FORMAT_R32_TYPELESS"}},
    {DXGI_FORMAT_R32_FLOAT, {4, 1, FormatKind::Float, "DXGI_FORMAT_R32_FLOAT"}},
    {DXGI_FORMAT_R32_UINT, {4, 1, FormatKind::UInt, "DXGI_FORMAT_R32_UINT"}},
    {DXGI_FORMAT_R16_FLOAT, {2, 1, FormatKind::Half, "DXGI_FORMAT_R16_FLOAT"}},
    {DXGI_FORMAT_R16_UNORM, {2, 1, FormatKind::UNorm, "DXGI_FORMAT_R16_UNORM"}},
    {DXGI_FORMAT_R16_UINT, {2, 1, FormatKind::UInt, "DXGI_FORMAT_R16_UINT"}},
    {DXGI_FORMAT_R8_UNORM, {1, 1, FormatKind::UNorm, "DXGI_FORMAT_R8_UNORM"}},
    {DXGI_FORMAT_D32_FLOAT, {4, 1, FormatKind::Depth, "DXGI_FORMAT_D32_FLOAT"}},
    {DXGI_FORMAT_D24_UNORM_S8_UINT, {4, 2, FormatKind::Depth, "DXGI_FORMAT_D24_UNORM_S8_UINT"}},
};

} // namespace

const FormatInfo& InfoOf(DXGI_FORMAT format)
{
    for (const Entry& entry : kFormats)
        if (entry.format == format) return entry.info;
    static const FormatInfo unknown;
    return unknown;
}

bool IsKnownFormat(DXGI_FORMAT format) { return InfoOf(format).bytes != 0; }

bool FormatsCompatible(DXGI_FORMAT resourceFormat, DXGI_FORMAT viewFormat)
{
    if (resourceFormat == viewFormat) return true;
    const FormatInfo& resource = InfoOf(resourceFormat);
    const FormatInfo& view = InfoOf(viewFormat);
    return resource.kind == FormatKind::Typeless && view.bytes == resource.bytes && view.components == resource.components;
}

bool IsRenderableColor(DXGI_FORMAT format)
{
    FormatKind kind = InfoOf(format).kind;
    return kind == FormatKind::Float || kind == FormatKind::Half || kind == FormatKind::UNorm || kind == FormatKind::UInt;
}

unsigned FullMipCount(unsigned width, unsigned height)
{
    unsigned levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

} // namespace D3D11Headless
