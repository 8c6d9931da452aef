/*
 * Looks up what is known about a D3DFORMAT in one fixed table and builds the bytes that clears
 * write. InfoOf is the single reader of the table, and the kind test and the printable name both
 * go through it, so a format missing there counts as unknown to them. The two texel writers switch
 * on the format themselves and return false for one they do not handle, leaving the output bytes
 * untouched.
 */
#include "Formats.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace D3D9Headless {

namespace {

struct Entry {
    D3DFORMAT format;
    FormatInfo info;
};

const Entry kFormats[] = {
    {D3DFMT_R8G8B8, {3, FormatKind::Unorm8, 3, "D3DFMT_R8G8B8"}},
    {D3DFMT_A8R8G8B8, {4, FormatKind::Unorm8, 4, "D3DFMT_A8R8G8B8"}},
    {D3DFMT_X8R8G8B8, {4, FormatKind::Unorm8, 4, "D3DFMT_X8R8G8B8"}},
    {D3DFMT_A8B8G8R8, {4, FormatKind::Unorm8, 4, "D3DFMT_A8B8G8R8"}},
    {D3DFMT_R5G6B5, {2, FormatKind::Other, 3, "D3DFMT_R5G6B5"}},
    {D3DFMT_A8, {1, FormatKind::Unorm8, 1, "D3DFMT_A8"}},
    {D3DFMT_G16R16, {4, FormatKind::Other, 2, "D3DFMT_G16R16"}},
    {D3DFMT_L8, {1, FormatKind::Unorm8, 1, "D3DFMT_L8"}},
    {D3DFMT_A8L8, {2, FormatKind::Unorm8, 2, "D3DFMT_A8L8"}},
    {D3DFMT_L16, {2, FormatKind::Other, 1, "D3DFMT_L16"}},
    {D3DFMT_R16F, {2, FormatKind::Other, 1, "D3DFMT_R16F"}},
    {D3DFMT_G16R16F, {4, FormatKind::Other, 2, "D3DFMT_G16R16F"}},
    {D3DFMT_A16B16G16R16F, {8, FormatKind::Other, 4, "D3DFMT_A16B16G16R16F"}},
    {D3DFMT_R32F, {4, FormatKind::Float32, 1, "D3DFMT_R32F"}},
    {D3DFMT_G32R32F, {8, FormatKind::Float32, 2, "D3DFMT_G32R32F"}},
    {D3DFMT_A32B32G32R32F, {16, FormatKind::Float32, 4, "D3DFMT_A32B32G32R32F"}},
    {D3DFMT_D16, {2, FormatKind::Depth, 1, "D3DFMT_D16"}},
    {D3DFMT_D24S8, {4, FormatKind::Depth, 2, "D3DFMT_D24S8"}},
    {D3DFMT_D24X8, {4, FormatKind::Depth, 1, "D3DFMT_D24X8"}},
    {D3DFMT_D32F_LOCKABLE, {4, FormatKind::Depth, 1, "D3DFMT_D32F_LOCKABLE"}},
    {D3DFMT_INDEX16, {2, FormatKind::Index, 1, "D3DFMT_INDEX16"}},
    {D3DFMT_INDEX32, {4, FormatKind::Index, 1, "D3DFMT_INDEX32"}},
};

} // namespace

const FormatInfo& InfoOf(D3DFORMAT format)
{
    // Static, so the reference returned for a format outside the table stays valid; its zero byte
    // count is what marks it as unknown.
    static const FormatInfo unknown;
    for (const Entry& entry : kFormats)
        if (entry.format == format) return entry.info;
    return unknown;
}

bool IsTextureFormat(D3DFORMAT format)
{
    FormatKind kind = InfoOf(format).kind;
    // Depth, index and unknown formats are refused. Other passes, although it is neither cleared
    // per channel nor filtered.
    return kind == FormatKind::Unorm8 || kind == FormatKind::Float32 || kind == FormatKind::Other;
}

std::string FormatName(D3DFORMAT format)
{
    const FormatInfo& info = InfoOf(format);
    return info.bytes ? std::string(info.name) : "format " + std::to_string(static_cast<int>(format));
}

bool ClearTexel(D3DFORMAT format, D3DCOLOR color, unsigned char* texel)
{
    // D3DCOLOR holds alpha in its top byte and blue in its lowest. For 0x80FF0000, a is 0x80, r is
    // 0xFF, and A8R8G8B8 memory becomes 00 00 FF 80.
    const unsigned char a = (color >> 24) & 0xff, r = (color >> 16) & 0xff, g = (color >> 8) & 0xff, b = color & 0xff;
    auto unit = [](unsigned char value) { return value / 255.0f; };
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: {
        // The unused byte of X8R8G8B8 is written as 0xFF whatever alpha the colour has.
        const unsigned char bytes[4] = {b, g, r, format == D3DFMT_X8R8G8B8 ? static_cast<unsigned char>(0xff) : a};
        std::memcpy(texel, bytes, 4);
        return true;
    }
    case D3DFMT_A8B8G8R8: {
        const unsigned char bytes[4] = {r, g, b, a};
        std::memcpy(texel, bytes, 4);
        return true;
    }
    case D3DFMT_R32F: {
        const float value = unit(r);
        std::memcpy(texel, &value, 4);
        return true;
    }
    case D3DFMT_G32R32F: {
        const float values[2] = {unit(r), unit(g)};
        std::memcpy(texel, values, 8);
        return true;
    }
    case D3DFMT_A32B32G32R32F: {
        const float values[4] = {unit(r), unit(g), unit(b), unit(a)};
        std::memcpy(texel, values, 16);
        return true;
    }
    case D3DFMT_L8:
    // L8 takes the red channel alone; no luminance is computed from the three colours.
    case D3DFMT_A8: *texel = format == D3DFMT_A8 ? a : r; return true;
    default: return false;
    }
}

bool DepthTexel(D3DFORMAT format, float z, DWORD stencil, unsigned char* texel)
{
    // The clamp comes first because converting an out-of-range float to an unsigned integer is
    // undefined.
    z = std::min(1.0f, std::max(0.0f, z));
    switch (format) {
    case D3DFMT_D16: {
        // Adding a half rounds to nearest: 0.5 becomes 32768 and 1.0 becomes 65535.
        const std::uint16_t value = static_cast<std::uint16_t>(z * 65535.0f + 0.5f);
        std::memcpy(texel, &value, 2);
        return true;
    }
    case D3DFMT_D24S8:
    case D3DFMT_D24X8: {
        const std::uint32_t value = (static_cast<std::uint32_t>(z * 16777215.0f + 0.5f) << 8) | (stencil & 0xff);
        std::memcpy(texel, &value, 4);
        return true;
    }
    case D3DFMT_D32F_LOCKABLE: std::memcpy(texel, &z, 4); return true;
    default: return false;
    }
}

// Each side halves, rounding down, and stops at 1 until the other gets there: 8 x 2, 4 x 1, 2 x 1,
// 1 x 1 gives 4.
UINT FullMipCount(UINT width, UINT height)
{
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

} // namespace D3D9Headless
