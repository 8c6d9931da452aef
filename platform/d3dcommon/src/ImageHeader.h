#pragma once
// The header of an image file in memory read and checked before any decoder
// sees the bytes: a format the layers load (BMP, PNG, TGA, DDS), sizes from 1
// to the caller's largest side, a decoded size within the decode budget, and
// the pixel data the header claims present in the input.
#include <cstddef>
#include <string>

namespace D3DCommon {

enum class ImageFormat { BMP, PNG, TGA, DDS };

struct ImageHeader {
    ImageFormat format = ImageFormat::BMP;
    unsigned width = 0;
    unsigned height = 0;
};

// The most bytes a decode may hold for one image: its texels at the larger
// of 4 bytes and the file's own bytes per texel.
constexpr std::size_t kImageDecodeBudget = std::size_t(256) << 20;

// An empty string when the header is sound, else why the data is refused.
std::string CheckImageHeader(const unsigned char* data, std::size_t size, unsigned largestSide, ImageHeader& header);

} // namespace D3DCommon
