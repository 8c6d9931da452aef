#include "TgaImage.h"

namespace WelkaraGL {

bool TgaImage::Decode(const unsigned char* data, std::size_t size)
{
    pixels_.clear();
    if (!data || size < 18) return false;
    const int type = data[2];
    const int width = data[12] | (data[13] << 8);
    const int height = data[14] | (data[15] << 8);
    const int bits = data[16];
    if ((type != 2 && type != 3 && type != 10) || width == 0 || height == 0 ||
        (bits != 8 && bits != 24 && bits != 32))
        return false;
    const std::size_t bpp = static_cast<std::size_t>(bits / 8);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::size_t at = 18 + static_cast<std::size_t>(data[0]);
    // The header's size is checked against the file before the pixels are
    // allocated: all of them uncompressed, or at most 128 for each
    // run-length packet of a header byte and one pixel.
    if (at > size) return false;
    const std::size_t available = size - at;
    if (type != 10 ? count > available / bpp : count > available / (1 + bpp) * 128) return false;
    std::vector<std::uint8_t> pixels(count * bpp);
    const bool swap = type != 3 && bpp >= 3;
    auto put = [&](std::size_t pixel, const unsigned char* source) {
        std::uint8_t* target = &pixels[pixel * bpp];
        for (std::size_t c = 0; c < bpp; ++c) target[c] = source[c];
        if (swap) {
            target[0] = source[2];
            target[2] = source[0];
        }
    };
    if (type != 10) {
        for (std::size_t p = 0; p < count; ++p) put(p, data + at + p * bpp);
    } else {
        std::size_t written = 0;
        while (written < count) {
            if (at >= size) return false;
            const unsigned header = data[at++];
            const std::size_t run = header >= 128 ? header - 127 : header + 1;
            if (run > count - written) return false;
            if (header >= 128) {
                if (size - at < bpp) return false;
                for (std::size_t i = 0; i < run; ++i) put(written++, data + at);
                at += bpp;
            } else {
                if (size - at < run * bpp) return false;
                for (std::size_t i = 0; i < run; ++i, at += bpp) put(written++, data + at);
            }
        }
    }
    width_ = width;
    height_ = height;
    bytesPerPixel_ = static_cast<int>(bpp);
    pixels_.swap(pixels);
    return true;
}

std::vector<std::uint8_t> TgaImage::ToRgba() const
{
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<std::uint8_t> rgba(count * 4);
    for (std::size_t p = 0; p < count && !pixels_.empty(); ++p) {
        const std::uint8_t* s = &pixels_[p * bytesPerPixel_];
        std::uint8_t* t = &rgba[p * 4];
        if (bytesPerPixel_ == 1) {
            t[0] = t[1] = t[2] = t[3] = s[0];
        } else {
            t[0] = s[0];
            t[1] = s[1];
            t[2] = s[2];
            t[3] = bytesPerPixel_ == 4 ? s[3] : 255;
        }
    }
    return rgba;
}

} // namespace WelkaraGL
