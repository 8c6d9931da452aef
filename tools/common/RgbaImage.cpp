/*
 * Stores float colours as bytes and shrinks pictures for mipmap chains.
 */
#include "RgbaImage.h"

#include <algorithm>

namespace {

std::uint8_t ToByte(float value)
{
    // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

void RgbaImage::Set(int x, int y, float r, float g, float b, float a)
{
    std::uint8_t* pixel = At(x, y);
    pixel[0] = ToByte(r);
    pixel[1] = ToByte(g);
    pixel[2] = ToByte(b);
    pixel[3] = ToByte(a);
}

RgbaImage RgbaImage::HalfSize() const
{
    RgbaImage half(std::max(1, width / 2), std::max(1, height / 2));
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            // The clamp matters for a side of 1, whose only column or row is read twice. Of an odd
            // side such as 5, the last column is left out.
            const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            for (int c = 0; c < 4; ++c) {
                const int sum = At(x0, y0)[c] + At(x1, y0)[c] + At(x0, y1)[c] + At(x1, y1)[c];
                // The added 2 rounds the mean: a sum of 6 gives 2.
                half.At(x, y)[c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    return half;
}
