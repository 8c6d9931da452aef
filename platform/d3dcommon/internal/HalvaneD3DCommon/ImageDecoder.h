#pragma once
// Image files in memory decoded for the layers' texture loaders: BMP, PNG,
// TGA and DDS (2-D, uncompressed or DXT1 to DXT5) through DevIL, as RGBA8
// rows, top row first. The header is checked before DevIL sees the data.
#include <cstddef>
#include <string>
#include <vector>

namespace D3DCommon {

struct DecodedImage {
    unsigned width = 0;
    unsigned height = 0;
    bool alpha = false;  // the file has an alpha channel
    bool grey = false;   // the file holds luminance alone
    std::vector<unsigned char> rgba;
};

// False with the reason in error when the data is no image of those formats,
// a side is 0 or above largestSide, decoding it would take more than 256 MiB,
// its header claims more data than there is, its pixels name colours past its
// palette, or DevIL cannot read it. Safe from any thread.
bool DecodeImage(const void* data, std::size_t size, unsigned largestSide, DecodedImage& image, std::string& error);

} // namespace D3DCommon
