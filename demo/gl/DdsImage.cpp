/*
 * Reads a DXT-compressed DDS file into one block buffer plus a table saying where each mipmap
 * level lies in it. Read checks the header, computes the table from the picture's size, checks the
 * file's length against it and only then loads the blocks. GLFormat and FullChainLength work from
 * the fields, so they describe the file once Read has succeeded.
 */
#include "DdsImage.h"

#include "DemoGL.h"

#include <HalvanePlatform/Path.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kHeaderBytes = 128; // magic and header
constexpr int kLargestSide = 16384;

// DDS numbers are little-endian: bytes 00 02 00 00 give 512. The top byte is cast first, as
// shifting 0x80 or more by 24 would overflow an int.
std::uint32_t Read32(const std::uint8_t* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

unsigned DdsImage::GLFormat() const
{
    switch (format) {
    case Format::Dxt1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case Format::Dxt3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case Format::Dxt5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
    return 0;
}

// Halves the larger side until it is 1: 256 x 64 goes 256, 128 and so on down to 1, which makes 9
// levels.
int DdsImage::FullChainLength() const
{
    int count = 1;
    for (int side = std::max(width, height); side > 1; side /= 2)
        ++count;
    return count;
}

bool DdsImage::Read(const std::string& path, std::string& error)
{
    std::unique_ptr<std::FILE, FileCloser> file(Platform::OpenFile(path, "rb"));
    if (!file) {
        error = "cannot be opened";
        return false;
    }
    std::uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, file.get()) != kHeaderBytes) {
        error = "is shorter than a DDS header";
        return false;
    }
    const std::uint32_t fileHeight = Read32(header + 12);
    const std::uint32_t fileWidth = Read32(header + 16);
    const std::uint32_t mipmapCount = Read32(header + 28);
    const char* fourCC = reinterpret_cast<const char*>(header + 84);
    int blockBytes = 16;
    if (std::memcmp(fourCC, "DXT1", 4) == 0) {
        format = Format::Dxt1;
        blockBytes = 8;
    } else if (std::memcmp(fourCC, "DXT3", 4) == 0) {
        format = Format::Dxt3;
    } else if (std::memcmp(fourCC, "DXT5", 4) == 0) {
        format = Format::Dxt5;
    } else {
        error = "is not DXT1, DXT3 or DXT5";
        return false;
    }
    if (fileWidth == 0 || fileHeight == 0 || fileWidth > kLargestSide || fileHeight > kLargestSide) {
        error = "has an unusable size " + std::to_string(fileWidth) + " x " + std::to_string(fileHeight);
        return false;
    }
    // FullChainLength reads these members, so they are set before the level count is checked.
    width = static_cast<int>(fileWidth);
    height = static_cast<int>(fileHeight);
    const std::uint32_t levelCount = std::max<std::uint32_t>(mipmapCount, 1);
    if (levelCount > static_cast<std::uint32_t>(FullChainLength())) {
        error = "has " + std::to_string(mipmapCount) + " mipmap levels, more than its size allows";
        return false;
    }

    levels.clear();
    std::size_t total = 0;
    int w = width, h = height;
    for (std::uint32_t i = 0; i < levelCount; ++i) {
        // The shorter side reaches 0 first and is held at 1 from then on: 8 x 2, 4 x 1, 2 x 1, 1 x
        // 1.
        w = std::max(w, 1);
        h = std::max(h, 1);
        // Blocks cover 4 x 4 pixels and partial ones count whole: 10 x 6 in DXT1 takes 3 * 2 * 8 =
        // 48 bytes.
        const std::size_t size = static_cast<std::size_t>((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
        levels.push_back({w, h, total, size});
        total += size;
        w /= 2;
        h /= 2;
    }

    // The file must hold every level before anything is allocated for them.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        error = "cannot be read";
        return false;
    }
    const long fileSize = std::ftell(file.get());
    // The subtraction does not wrap, as a full header was read above.
    if (fileSize < 0 || static_cast<std::size_t>(fileSize) - kHeaderBytes < total) {
        error = "is shorter than its " + std::to_string(levelCount) + " levels of " + std::to_string(width) + " x " +
                std::to_string(height);
        return false;
    }
    data.resize(total);
    if (std::fseek(file.get(), static_cast<long>(kHeaderBytes), SEEK_SET) != 0 ||
        std::fread(data.data(), 1, total, file.get()) != total) {
        error = "cannot be read";
        return false;
    }
    return true;
}
