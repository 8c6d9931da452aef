#pragma once
// The framebuffer of a rendering test read back as RGB in [0, 1], channel by
// channel, for checks that the brightness alone cannot make, with the
// measures the cloud tests make on it.
#include <HalvanePlatform/GLContextEGL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace BackendTest {

struct RgbColor {
    double r = 0.0, g = 0.0, b = 0.0;
    double Brightness() const { return (r + g + b) / 3.0; }
    // How far the colour is from grey: the largest channel less the smallest.
    double Saturation() const { return std::max({r, g, b}) - std::min({r, g, b}); }
    // Blue over red: above 1 for a clear daytime sky.
    double Blueness() const { return b / (r + 1e-3); }
};

class RgbFrame {
public:
    // The whole framebuffer of the context; x to the right, y upward.
    explicit RgbFrame(const Platform::GLContextEGL& gl)
        : width_(gl.Width()), height_(gl.Height()), rgba_(gl.ReadPixels(0, 0, gl.Width(), gl.Height()))
    {
    }
    // RGBA bytes, bottom row first.
    RgbFrame(int width, int height, std::vector<std::uint8_t> rgba)
        : width_(width), height_(height), rgba_(std::move(rgba))
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Bytes() const { return rgba_; }
    // Channel c (0 red, 1 green, 2 blue) of a pixel.
    double At(int x, int y, int c) const { return rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4 + c] / 255.0; }
    RgbColor Pixel(int x, int y) const { return {At(x, y, 0), At(x, y, 1), At(x, y, 2)}; }

    // The mean over the rectangle [x0, x1) x [y0, y1).
    RgbColor Mean(int x0, int y0, int x1, int y1) const
    {
        RgbColor sum;
        const int count = std::max(0, x1 - x0) * std::max(0, y1 - y0);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                sum.r += At(x, y, 0);
                sum.g += At(x, y, 1);
                sum.b += At(x, y, 2);
            }
        if (count > 0) sum = {sum.r / count, sum.g / count, sum.b / count};
        return sum;
    }
    // Standard deviation of the brightness over the rectangle.
    double BrightnessSpread(int x0, int y0, int x1, int y1) const
    {
        const double mean = Mean(x0, y0, x1, y1).Brightness();
        double sum = 0.0;
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double d = Pixel(x, y).Brightness() - mean;
                sum += d * d;
                ++count;
            }
        return count > 0 ? std::sqrt(sum / count) : 0.0;
    }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
};

} // namespace BackendTest
