#pragma once
// A Truevision TGA image for a texture, read by the decoder both libraries
// share (HalvaneCommon/TgaDecoder.h): types 2, 3 and 10 (run-length), 8, 24
// or 32 bits; rows kept in file order, colour channels turned into R, G, B(, A).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace WelkaraGL {

class TgaImage {
public:
    // False (and nothing held) for a file it cannot read; it never reads
    // beyond the size given, nor allocates for more pixels than the file can
    // hold or the decode budget allows. Throws std::bad_alloc only when such
    // an image still does not fit in memory.
    bool Decode(const unsigned char* data, std::size_t size);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BytesPerPixel() const { return bytesPerPixel_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    // Four bytes per pixel; a grey image gives grey in all four channels.
    std::vector<std::uint8_t> ToRgba() const;

private:
    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace WelkaraGL
