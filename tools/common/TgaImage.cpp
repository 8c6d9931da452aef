/*
 * Keeps the picture as RGBA bytes whatever the channel count, and applies channels_ only in Write,
 * which drops the alpha for 3. Rows are stored in the order they are written, so no flip is
 * needed.
 */
#include "TgaImage.h"

#include <algorithm>
#include <cstdio>

namespace {

std::uint8_t ToByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

// Every byte starts at 255, so pixels never set come out opaque white.
TgaImage::TgaImage(int width, int height, int channels)
    : width_(width), height_(height), channels_(channels), rgba_(static_cast<size_t>(width) * height * 4, 255)
{
}

void TgaImage::Set(int x, int y, float r, float g, float b, float a)
{
    std::uint8_t* pixel = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    pixel[0] = ToByte(r);
    pixel[1] = ToByte(g);
    pixel[2] = ToByte(b);
    pixel[3] = ToByte(a);
}

bool TgaImage::Write(const std::string& path) const
{
    std::uint8_t header[18] = {};
    header[2] = 2; // uncompressed true colour
    // Each side is stored in two bytes, low byte first, so neither may exceed 65535.
    header[12] = static_cast<std::uint8_t>(width_ & 0xFF);
    header[13] = static_cast<std::uint8_t>(width_ >> 8);
    header[14] = static_cast<std::uint8_t>(height_ & 0xFF);
    header[15] = static_cast<std::uint8_t>(height_ >> 8);
    header[16] = static_cast<std::uint8_t>(channels_ * 8);
    header[17] = channels_ == 4 ? 8 : 0; // alpha bits; origin bottom-left

    std::vector<std::uint8_t> data;
    data.reserve(rgba_.size());
    for (size_t i = 0; i < rgba_.size(); i += 4) {
        data.push_back(rgba_[i + 2]); // stored as BGR(A)
        data.push_back(rgba_[i + 1]);
        data.push_back(rgba_[i]);
        if (channels_ == 4) data.push_back(rgba_[i + 3]);
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // The pixels are written only if the whole header was; the file is closed either way.
    const bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
                    std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && ok;
}
