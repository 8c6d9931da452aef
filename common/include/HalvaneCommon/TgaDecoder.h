#pragma once
// Truevision TGA images as both libraries read them: uncompressed true colour
// (type 2), uncompressed grey (3) and run-length true colour (10), at 8, 24
// or 32 bits per pixel. Rows stay in file order (the origin bit is not looked
// at); colour pixels of 24 and 32 bits come out as R, G, B(, A), the others
// as stored. The sizes a header announces are checked against the file and
// the decode budget (HalvaneCommon/ImageBudget.h) before the caller allocates
// the image, and decoding reads nothing past the file and writes nothing past
// the image: a short, lying or oversized file is refused.
//
// A reader takes three steps: ReadTgaHeader, IsReadableTga (then allocates
// ImageBytes()), DecodeTgaPixels.
#include <HalvaneCommon/ImageBudget.h>

#include <cstddef>
#include <cstring>

namespace HalvaneCommon {

constexpr std::size_t kTgaHeaderSize = 18;

struct TgaHeader {
    int type = 0;
    int width = 0;
    int height = 0;
    // The header's pixel-depth byte.
    int bitsPerPixel = 0;
    // Where the pixels begin: after the header and the image ID.
    std::size_t pixelOffset = 0;

    std::size_t BytesPerPixel() const { return static_cast<std::size_t>(bitsPerPixel) / 8; }
    std::size_t PixelCount() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    // The decoded image's size.
    std::size_t ImageBytes() const { return PixelCount() * BytesPerPixel(); }
    // Whether the image decodes within the budget every image loader keeps.
    bool WithinDecodeBudget() const { return WithinImageDecodeBudget(width, height, BytesPerPixel()); }
};

// The header's fields, whatever they say; false for a file shorter than a
// header.
inline bool ReadTgaHeader(const unsigned char* file, std::size_t size, TgaHeader& header)
{
    if (!file || size < kTgaHeaderSize) return false;
    header.type = file[2];
    header.width = file[12] | (file[13] << 8);
    header.height = file[14] | (file[15] << 8);
    header.bitsPerPixel = file[16];
    header.pixelOffset = kTgaHeaderSize + file[0];
    return true;
}

// Whether the header is of a kind read here (one of the types and depths
// above, neither size 0) and a file of the given size can hold the image it
// announces: all of it uncompressed; with run-length packets, each of at
// least a header byte and one pixel, which stand for at most 128 pixels. So
// an 18-byte file cannot ask for gigabytes.
inline bool FileHoldsTga(const TgaHeader& header, std::size_t size)
{
    const bool knownType = header.type == 2 || header.type == 3 || header.type == 10;
    const bool knownDepth = header.bitsPerPixel == 8 || header.bitsPerPixel == 24 || header.bitsPerPixel == 32;
    if (!knownType || !knownDepth || header.width == 0 || header.height == 0 || header.pixelOffset > size)
        return false;
    const std::size_t available = size - header.pixelOffset;
    const std::size_t bytesPerPixel = header.BytesPerPixel();
    if (header.type != 10) return header.PixelCount() <= available / bytesPerPixel;
    return header.PixelCount() <= available / (1 + bytesPerPixel) * 128;
}

// Whether the file holds its image and the image is within the decode
// budget: a run-length file of 4 MB can announce 16384 x 16384.
inline bool IsReadableTga(const TgaHeader& header, std::size_t size)
{
    return FileHoldsTga(header, size) && header.WithinDecodeBudget();
}

namespace TgaDetail {

// B, G, R(, A) to R, G, B(, A).
inline void PutSwapped(unsigned char* to, const unsigned char* from, std::size_t bytesPerPixel)
{
    std::memcpy(to, from, bytesPerPixel);
    if (bytesPerPixel >= 3) {
        to[0] = from[2];
        to[2] = from[0];
    }
}

} // namespace TgaDetail

// Decodes the pixels of a readable file into out, of the header's
// ImageBytes(). False for a file IsReadableTga refuses, and for run-length
// packets that run past the image or past the end of the file.
inline bool DecodeTgaPixels(const unsigned char* file, std::size_t size, const TgaHeader& header, unsigned char* out)
{
    if (!file || !out || !IsReadableTga(header, size)) return false;
    const unsigned char* data = file + header.pixelOffset;
    const std::size_t available = size - header.pixelOffset;
    const std::size_t bytesPerPixel = header.BytesPerPixel();
    const std::size_t count = header.PixelCount();
    if (header.type == 3) {
        std::memcpy(out, data, count * bytesPerPixel);
        return true;
    }
    if (header.type == 2) {
        for (std::size_t i = 0; i < count; ++i)
            TgaDetail::PutSwapped(out + i * bytesPerPixel, data + i * bytesPerPixel, bytesPerPixel);
        return true;
    }
    std::size_t at = 0;
    std::size_t written = 0;
    while (written < count) {
        if (at >= available) return false;
        const unsigned packet = data[at++];
        const bool repeats = packet >= 128;
        const std::size_t run = (packet & 0x7F) + 1u;
        if (run > count - written) return false;
        const std::size_t packetBytes = repeats ? bytesPerPixel : run * bytesPerPixel;
        if (packetBytes > available - at) return false;
        for (std::size_t i = 0; i < run; ++i)
            TgaDetail::PutSwapped(out + (written + i) * bytesPerPixel, data + at + (repeats ? 0 : i * bytesPerPixel),
                                  bytesPerPixel);
        at += packetBytes;
        written += run;
    }
    return true;
}

} // namespace HalvaneCommon
