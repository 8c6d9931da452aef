#pragma once
// The framebuffer of a rendering test read back as RGB in [0, 1], channel by
// channel, for checks that the brightness alone cannot make.
#include <HalvanePlatform/GLContextEGL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BackendTest {

class RgbFrame {
public:
    // The whole framebuffer of the context; x to the right, y upward.
    explicit RgbFrame(const Platform::GLContextEGL& gl)
        : width_(gl.Width()), height_(gl.Height()), rgba_(gl.ReadPixels(0, 0, gl.Width(), gl.Height()))
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Channel c (0 red, 1 green, 2 blue) of a pixel.
    double At(int x, int y, int c) const { return rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4 + c] / 255.0; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
};

} // namespace BackendTest
