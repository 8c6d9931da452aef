#pragma once
// Image files in memory decoded for the layers' texture loaders: any format
// DevIL reads, as RGBA8 rows, top row first.
#include <cstddef>
#include <vector>

namespace D3DCommon {

struct DecodedImage {
    unsigned width = 0;
    unsigned height = 0;
    bool alpha = false;  // the file has an alpha channel
    bool grey = false;   // the file holds luminance alone
    std::vector<unsigned char> rgba;
};

// False when the data is no image DevIL can read. Safe from any thread.
bool DecodeImage(const void* data, std::size_t size, DecodedImage& image);

} // namespace D3DCommon
