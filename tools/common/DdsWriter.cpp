/*
 * Builds a whole DDS file in memory and writes it in one call. WriteDds first makes the chain of
 * levels, then fills the magic and header, and lets AppendBlocks add each level's compressed
 * blocks in that order. DxtLevelSize and AppendBlocks both round up to whole blocks, so the size
 * in the header agrees with the top level's data.
 */
#include "DdsWriter.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Header flags and capabilities of the DDS format.
constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPixelFormat = 0x1000, kMipmapCount = 0x20000,
                        kLinearSize = 0x80000;
constexpr std::uint32_t kFourCC = 0x4;
constexpr std::uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipmap = 0x400000;

int BlockBytes(DxtFormat format)
{
    return format == DxtFormat::Dxt1 ? 8 : 16;
}

void Put32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value)
{
    // Low byte first, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Blocks of one level; blocks over the edge of a picture whose size is not a
// multiple of 4 repeat its last row and column.
void AppendBlocks(std::vector<std::uint8_t>& out, const RgbaImage& image, DxtFormat format)
{
    std::uint8_t block[16 * 4];
    std::uint8_t packed[16];
    for (int by = 0; by < image.height; by += 4)
        for (int bx = 0; bx < image.width; bx += 4) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const std::uint8_t* pixel =
                        image.At(std::min(bx + x, image.width - 1), std::min(by + y, image.height - 1));
                    std::copy(pixel, pixel + 4, &block[(y * 4 + x) * 4]);
                }
            // The alpha flag decides how much the encoder writes: 16 bytes with it, 8 without,
            // which BlockBytes must match.
            stb_compress_dxt_block(packed, block, format == DxtFormat::Dxt5 ? 1 : 0, STB_DXT_NORMAL);
            out.insert(out.end(), packed, packed + BlockBytes(format));
        }
}

} // namespace

std::size_t DxtLevelSize(int width, int height, DxtFormat format)
{
    // A part block counts as a whole one: 5 x 5 pixels in DXT1 take 2 * 2 * 8 = 32 bytes.
    return static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4) * BlockBytes(format);
}

bool WriteDds(const std::string& path, const RgbaImage& image, DxtFormat format, bool mipmaps)
{
    std::vector<RgbaImage> levels{image};
    // HalfSize never goes below 1, so a long picture keeps halving its other side: 8 x 2, 4 x 1, 2
    // x 1, 1 x 1.
    while (mipmaps && (levels.back().width > 1 || levels.back().height > 1))
        levels.push_back(levels.back().HalfSize());

    // Fields not set below stay zero. Offsets count from the start of the file, 4 more than within
    // the header.
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 'D', out[1] = 'D', out[2] = 'S', out[3] = ' ';
    Put32(out, 4, 124);
    Put32(out, 8, kCaps | kHeight | kWidth | kPixelFormat | kLinearSize | (mipmaps ? kMipmapCount : 0));
    Put32(out, 12, static_cast<std::uint32_t>(image.height));
    Put32(out, 16, static_cast<std::uint32_t>(image.width));
    Put32(out, 20, static_cast<std::uint32_t>(DxtLevelSize(image.width, image.height, format)));
    Put32(out, 28, static_cast<std::uint32_t>(levels.size()));
    Put32(out, 76, 32); // pixel format record
    Put32(out, 80, kFourCC);
    const char* fourCC = format == DxtFormat::Dxt1 ? "DXT1" : "DXT5";
    std::copy(fourCC, fourCC + 4, out.begin() + 84);
    Put32(out, 108, kCapsTexture | (mipmaps ? kCapsComplex | kCapsMipmap : 0));

    for (const RgbaImage& level : levels)
        AppendBlocks(out, level, format);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The file is closed even after a short write, and a failed close counts as failure, since
    // buffered bytes may be written only then.
    return std::fclose(file) == 0 && written;
}
