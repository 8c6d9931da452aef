/*
 * Lays out a picture for two file formats, both from the same top-first RGBA pixels. WriteBmp
 * builds the complete file itself, while WritePng only packs the pixels and leaves the encoding to
 * stb.
 */
#include "ImageFiles.h"

#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Writes the low 16 bits, low byte first, and drops the rest.
void Put16(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value)
{
    out[offset] = static_cast<std::uint8_t>(value);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value)
{
    Put16(out, offset, value & 0xffff);
    Put16(out, offset + 2, value >> 16);
}

} // namespace

// A file header, an information header and the rows bottom first in BGR(A),
// each padded to four bytes.
bool WriteBmp(const std::string& path, const RgbaImage& image, int channels)
{
    // Rounded up to a multiple of four: 5 pixels of 3 channels are 15 bytes and take 16. The
    // padding stays zero from the vector's fill.
    const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * channels + 3) / 4 * 4;
    const std::size_t pixelBytes = rowBytes * image.height;
    std::vector<std::uint8_t> out(54 + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    // The pixels begin after the 14-byte file header and the 40-byte information header.
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<std::uint32_t>(image.width));
    Put32(out, 22, static_cast<std::uint32_t>(image.height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<std::uint32_t>(channels * 8));
    Put32(out, 34, static_cast<std::uint32_t>(pixelBytes));
    for (int y = 0; y < image.height; ++y) {
        // A positive height in the header means bottom row first, so picture row 0 goes to the end
        // of the file.
        std::uint8_t* row = &out[54 + rowBytes * (image.height - 1 - y)];
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* pixel = image.At(x, y);
            row[x * channels] = pixel[2];
            row[x * channels + 1] = pixel[1];
            row[x * channels + 2] = pixel[0];
            if (channels == 4) row[x * channels + 3] = pixel[3];
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closes the file even when the write fell short.
    return std::fclose(file) == 0 && ok;
}

bool WritePng(const std::string& path, const RgbaImage& image, int channels)
{
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width) * image.height * channels);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* pixel = image.At(x, y);
            // Takes the first channels bytes of each pixel, so 3 leaves the alpha behind. Rows
            // follow without padding, which makes the stride below width * channels.
            pixels.insert(pixels.end(), pixel, pixel + channels);
        }
    return stbi_write_png(path.c_str(), image.width, image.height, channels, pixels.data(), image.width * channels) != 0;
}
