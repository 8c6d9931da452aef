#pragma once
// The header of an image file in memory read and checked before any decoder
// sees the bytes: a format the layers load (BMP, PNG, TGA, DDS), sizes from 1
// to the caller's largest side, a decoded size within the decode budget, and
// the pixel data the header claims present in the input.
#include <HalvaneCommon/ImageBudget.h>

#include <cstddef>
#include <string>

namespace D3DCommon {

enum class ImageFormat { BMP, PNG, TGA, DDS };

struct ImageHeader {
    ImageFormat format = ImageFormat::BMP;
    unsigned width = 0;
    unsigned height = 0;
};

using HalvaneCommon::kImageDecodeBudget;

// An empty string when the header is sound, else why the data is refused.
std::string CheckImageHeader(const unsigned char* data, std::size_t size, unsigned largestSide, ImageHeader& header);

} // namespace D3DCommon
