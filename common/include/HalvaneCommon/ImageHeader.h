#pragma once
// The header of an image file in memory, read and checked before any decoder
// sees the bytes (DevIL reads what a header says unchecked): a format the
// loaders take (BMP, PNG, TGA, DDS), sizes from 1 to the caller's largest
// side, a decoded size within the decode budget, and the pixel data the
// header claims present in the input. The Direct3D layers' texture loaders and
// the demo's model textures check their files with it.
#include <HalvaneCommon/ImageBudget.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace HalvaneCommon {

enum class ImageFormat { BMP, PNG, TGA, DDS };

struct ImageHeader {
    ImageFormat format = ImageFormat::BMP;
    unsigned width = 0;
    unsigned height = 0;
};

namespace ImageHeaderDetail {

using Bytes = const unsigned char*;

inline std::uint32_t Little16(Bytes p) { return p[0] | (p[1] << 8); }
inline std::uint32_t Little32(Bytes p) { return Little16(p) | (Little16(p + 2) << 16); }
inline std::uint32_t Big32(Bytes p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

inline std::string Size(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Sizes from 1 to the largest side whose decode stays within the budget.
inline std::string CheckSizes(const char* name, std::uint64_t width, std::uint64_t height, unsigned fileBytesPerTexel,
                       unsigned largestSide, ImageFormat format, ImageHeader& header)
{
    if (width == 0 || height == 0) return std::string("the ") + name + " image has no texels (" + Size(width, height) + ")";
    if (width > largestSide || height > largestSide)
        return std::string("the ") + name + " image is " + Size(width, height) + ", larger than the largest texture side, "
               + std::to_string(largestSide);
    if (!HalvaneCommon::WithinImageDecodeBudget(width, height, fileBytesPerTexel))
        return std::string("decoding the ") + name + " image of " + Size(width, height) + " would take more than "
               + std::to_string(kImageDecodeBudget >> 20) + " MiB";
    header.format = format;
    header.width = static_cast<unsigned>(width);
    header.height = static_cast<unsigned>(height);
    return {};
}

inline std::string Short(const char* name, const std::string& what)
{
    return std::string("the ") + name + " data is shorter than its header claims (" + what + ")";
}

inline std::string CheckPng(Bytes data, std::size_t size, unsigned largestSide, ImageHeader& header)
{
    if (size < 33 || Big32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return "the PNG data does not begin with its IHDR chunk";
    const std::uint32_t width = Big32(data + 16), height = Big32(data + 20);
    const unsigned depth = data[24], colour = data[25];
    unsigned channels = 0;
    bool depthAllowed = false;
    switch (colour) {
    case 0: channels = 1; depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: channels = 1; depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2: channels = 3; depthAllowed = depth == 8 || depth == 16; break;
    case 4: channels = 2; depthAllowed = depth == 8 || depth == 16; break;
    case 6: channels = 4; depthAllowed = depth == 8 || depth == 16; break;
    default: break;
    }
    if (!depthAllowed || data[26] != 0 || data[27] != 0 || data[28] > 1)
        return "the PNG header names no valid pixel format (colour type " + std::to_string(colour) + ", depth "
               + std::to_string(depth) + ")";
    const unsigned bits = channels * depth;
    std::string refusal = CheckSizes("PNG", width, height, (bits + 7) / 8, largestSide, ImageFormat::PNG, header);
    if (!refusal.empty()) return refusal;

    // Every chunk up to IEND must lie within the data.
    std::uint64_t compressed = 0;
    bool ended = false;
    for (std::size_t at = 8; !ended;) {
        if (size - at < 12) return Short("PNG", "it ends before its IEND chunk");
        const std::uint32_t length = Big32(data + at);
        if (length > size - at - 12) return Short("PNG", "a chunk runs past its end");
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) compressed += length;
        ended = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + std::size_t(length);
    }
    // Deflate packs at most 1032 bytes into one: the rows (a filter byte
    // each) cannot come from less.
    const std::uint64_t rows = std::uint64_t(height) * (1 + (std::uint64_t(width) * bits + 7) / 8);
    if (rows / 1032 > compressed) return Short("PNG", "too little compressed data for its rows");
    return {};
}

inline std::string CheckBmp(Bytes data, std::size_t size, unsigned largestSide, ImageHeader& header)
{
    if (size < 26) return Short("BMP", "no room for its headers");
    const std::uint32_t infoSize = Little32(data + 14);
    if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) return "the BMP header is of no known kind";
    if (size < 14 + std::size_t(infoSize)) return Short("BMP", "no room for its headers");
    std::int64_t width, height;
    std::uint32_t bits, compression = 0;
    if (infoSize == 12) {
        width = Little16(data + 18);
        height = Little16(data + 20);
        bits = Little16(data + 24);
    } else {
        width = static_cast<std::int32_t>(Little32(data + 18));
        height = static_cast<std::int32_t>(Little32(data + 22));
        bits = Little16(data + 28);
        compression = Little32(data + 30);
    }
    height = height < 0 ? -height : height;  // negative: rows stored top first
    const bool uncompressed = compression == 0 || (compression == 3 && (bits == 16 || bits == 32));
    const bool runLength = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) || !(uncompressed || runLength))
        return "the BMP header names no pixel format this layer loads (" + std::to_string(bits) + " bits, compression "
               + std::to_string(compression) + ")";
    std::string refusal = CheckSizes("BMP", width < 0 ? 0 : width, height, 4, largestSide, ImageFormat::BMP, header);
    if (!refusal.empty()) return refusal;
    // DevIL reads a palette of as many colours as the colours-used field says
    // (0: all 2^bits; OS/2 headers have no such field) into a block of that
    // size: 0xFFFFFFF0 colours had it allocate 4 GB. The palette must lie in
    // the data.
    if (bits <= 8) {
        const std::uint64_t used = infoSize == 12 ? 0 : Little32(data + 46);
        const std::uint64_t colours = used ? used : std::uint64_t(1) << bits;
        if (colours * (infoSize == 12 ? 3 : 4) > size - 14 - infoSize)
            return Short("BMP", "its palette of " + std::to_string(colours) + " colours runs past its end");
    }
    const std::uint32_t offset = Little32(data + 10);
    if (offset < 14 + infoSize || offset > size) return Short("BMP", "its pixels would begin past its end");
    const std::uint64_t rowBytes = (std::uint64_t(width) * bits + 31) / 32 * 4;
    const std::uint64_t pixelBytes = uncompressed ? rowBytes * height : 2;  // run-length: at least its end mark
    if (pixelBytes > size - offset) return Short("BMP", "its pixels run past its end");
    return {};
}

// TGA has no signature: a header that is a sound TGA header is taken as one.
inline bool IsTgaHeader(Bytes data, std::size_t size)
{
    if (size < 18 || data[1] > 1) return false;
    const unsigned kind = data[2], type = kind & 7, depth = data[16];
    if (!(kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 10 || kind == 11)) return false;
    if (type == 1) return data[1] == 1 && depth == 8;
    if (type == 2) return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return depth == 8 || depth == 16;  // grey, with or without alpha
}

// Run-length packets must hold every texel: DevIL leaves the rest of a short
// stream as whatever its heap held, and for 15- and 16-bit texels converts
// from a buffer shorter than the image it reports. A last packet that runs
// past the image is cut there, as DevIL does.
inline std::string CheckTgaRuns(Bytes packets, std::size_t size, std::uint64_t texels, unsigned texelBytes)
{
    std::uint64_t decoded = 0;
    for (std::size_t at = 0; decoded < texels;) {
        if (at == size)
            return Short("TGA", ("its run-length pixels end after " + std::to_string(decoded) + " of "
                                 + std::to_string(texels) + " texels"));
        const unsigned count = (packets[at] & 0x7f) + 1u;
        const std::size_t bytes = 1 + std::size_t(texelBytes) * ((packets[at] & 0x80) ? 1 : count);
        if (bytes > size - at) return Short("TGA", "a run-length packet runs past its end");
        at += bytes;
        decoded += count;
    }
    return {};
}

inline std::string CheckTga(Bytes data, std::size_t size, unsigned largestSide, ImageHeader& header)
{
    const std::uint32_t width = Little16(data + 12), height = Little16(data + 14);
    const unsigned texelBytes = (data[16] + 7) / 8;
    std::string refusal = CheckSizes("TGA", width, height, texelBytes, largestSide, ImageFormat::TGA, header);
    if (!refusal.empty()) return refusal;
    std::uint64_t headerBytes = 18 + std::uint64_t(data[0]);
    if (data[1] == 1) {
        const unsigned entryBits = data[7];
        if (!(entryBits == 15 || entryBits == 16 || entryBits == 24 || entryBits == 32))
            return "the TGA colour map has entries of " + std::to_string(entryBits) + " bits";
        headerBytes += std::uint64_t(Little16(data + 5)) * ((entryBits + 7) / 8);
    }
    if (headerBytes > size) return Short("TGA", "its colour map runs past its end");
    const std::uint64_t texels = std::uint64_t(width) * height;
    if (data[2] & 8) return CheckTgaRuns(data + headerBytes, size - headerBytes, texels, texelBytes);
    if (texels * texelBytes > size - headerBytes) return Short("TGA", "its pixels run past its end");
    return {};
}

inline std::string FourCC(std::uint32_t code)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((code >> (8 * i)) & 0xff);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

inline std::string CheckDds(Bytes data, std::size_t size, unsigned largestSide, ImageHeader& header)
{
    if (size < 128 || Little32(data + 4) != 124 || Little32(data + 76) != 32)
        return Short("DDS", "no room for its 124-byte header");
    const std::uint32_t flags = Little32(data + 8), height = Little32(data + 12), width = Little32(data + 16);
    const std::uint32_t formatFlags = Little32(data + 80), fourCC = Little32(data + 84), bits = Little32(data + 88);
    if (Little32(data + 112) & (0x200u | 0x200000u)) return "cube map and volume DDS textures are not loaded, only 2-D ones";

    std::uint64_t blockBytes = 0;  // compressed: bytes per 4 x 4 block
    if (formatFlags & 0x4u) {
        if (fourCC == 0x31545844u) blockBytes = 8;  // DXT1
        else if (fourCC >= 0x32545844u && fourCC <= 0x35545844u) blockBytes = 16;  // DXT2 to DXT5
        else return "the DDS format " + FourCC(fourCC) + " is not loaded (DXT1 to DXT5 and uncompressed ones are)";
    } else if (!(formatFlags & (0x40u | 0x20000u | 0x2u)) || !(bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
        return "the DDS pixel format is none this layer loads (flags " + std::to_string(formatFlags) + ", "
               + std::to_string(bits) + " bits)";
    }
    std::string refusal = CheckSizes("DDS", width, height, blockBytes ? 4 : bits / 8, largestSide, ImageFormat::DDS, header);
    if (!refusal.empty()) return refusal;

    std::uint32_t levels = (flags & 0x20000u) ? std::max(1u, Little32(data + 28)) : 1;
    std::uint32_t possible = 1;
    for (std::uint32_t side = std::max(width, height); side > 1; side /= 2) ++possible;
    if (levels > possible) return "the DDS header claims " + std::to_string(levels) + " mip levels for " + Size(width, height);
    std::uint64_t total = 0;
    for (std::uint64_t w = width, h = height; levels > 0; --levels, w = std::max<std::uint64_t>(1, w / 2),
                       h = std::max<std::uint64_t>(1, h / 2))
        total += blockBytes ? ((w + 3) / 4) * ((h + 3) / 4) * blockBytes : w * h * (bits / 8);
    if (total > size - 128) return Short("DDS", "its levels run past its end");

    // With its flag set, DevIL reads the top level as the linear-size field
    // says: a larger one had it allocate gigabytes, a smaller one decode past
    // what it read. 0 lets DevIL work the size out itself. As a row pitch the
    // field cannot exceed the data either.
    const std::uint32_t linearSize = Little32(data + 20);
    if (linearSize > size - 128)
        return Short("DDS", "its linear size or pitch, " + std::to_string(linearSize) + " bytes, runs past its end");
    const std::uint64_t topLevel = blockBytes ? ((std::uint64_t(width) + 3) / 4) * ((std::uint64_t(height) + 3) / 4) * blockBytes
                                              : std::uint64_t(width) * height * (bits / 8);
    if ((flags & 0x80000u) && linearSize != 0 && linearSize < topLevel)
        return "the DDS linear size, " + std::to_string(linearSize) + " bytes, is less than its top level's "
               + std::to_string(topLevel);
    // With the pitch flag instead, and a pitch that is not 0, DevIL reads the
    // top level as (width x bits / 8) x height bytes of any format, worked out
    // in 32 bits: a DXT1 header of 0x3FFFFFF8 bits had it allocate 4 GB, one
    // of 0 bits decode from an empty block.
    if ((flags & 0x8u) && !(flags & 0x80000u) && linearSize != 0) {
        const std::uint64_t rowBits = std::uint64_t(width) * bits;
        const std::uint64_t pitchTop = rowBits / 8 * height;
        const std::string what = "pitch and " + std::to_string(bits) + " bits a texel make its top level "
                                 + std::to_string(pitchTop) + " bytes";
        if (rowBits > UINT32_MAX || pitchTop > size - 128) return Short("DDS", "its " + what);
        if (pitchTop < topLevel) return "the DDS " + what + ", less than its " + std::to_string(topLevel);
    }
    return {};
}

} // namespace ImageHeaderDetail

// An empty string when the header is sound, else why the data is refused.
inline std::string CheckImageHeader(const unsigned char* data, std::size_t size, unsigned largestSide, ImageHeader& header)
{
    using namespace ImageHeaderDetail;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, png, 8) == 0) return CheckPng(data, size, largestSide, header);
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return CheckDds(data, size, largestSide, header);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return CheckBmp(data, size, largestSide, header);
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return "GIF images are not loaded (BMP, PNG, TGA and DDS are)";
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        return "JPEG images are not loaded (BMP, PNG, TGA and DDS are)";
    if (IsTgaHeader(data, size)) return CheckTga(data, size, largestSide, header);
    return "the data is no BMP, PNG, TGA or DDS image";
}

} // namespace HalvaneCommon
