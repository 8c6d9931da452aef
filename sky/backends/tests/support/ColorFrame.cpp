/*
 * Turns the bytes read back from a framebuffer into colours and simple statistics. Read and
 * FromPixels fill the same three fields, and the measures go through At, which does the indexing
 * and scaling, so they agree on layout. Rows stay bottom first in memory; only SavePng turns them
 * over.
 */
#include "ColorFrame.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace BackendTest {

double Rgb::Saturation() const
{
    return std::max({r, g, b}) - std::min({r, g, b});
}

ColorFrame ColorFrame::Read(const Platform::GLContextEGL& gl)
{
    ColorFrame frame;
    frame.width_ = gl.Width();
    frame.height_ = gl.Height();
    frame.rgba_ = gl.ReadPixels(0, 0, gl.Width(), gl.Height());
    return frame;
}

ColorFrame ColorFrame::FromPixels(int width, int height, const std::vector<unsigned char>& rgba)
{
    ColorFrame frame;
    frame.width_ = width;
    frame.height_ = height;
    frame.rgba_ = rgba;
    return frame;
}

Rgb ColorFrame::At(int x, int y) const
{
    // Four bytes a pixel, counted in size_t so that large frames do not overflow an int: in a
    // frame 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. Nothing checks the range, so
    // x and y must lie inside the frame.
    const unsigned char* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

Rgb ColorFrame::Mean(int x0, int y0, int x1, int y1) const
{
    Rgb sum;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb c = At(x, y);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
            ++count;
        }
    // An empty rectangle gives black instead of a division by zero.
    if (count > 0) {
        sum.r /= count;
        sum.g /= count;
        sum.b /= count;
    }
    return sum;
}

double ColorFrame::BrightnessSpread(int x0, int y0, int x1, int y1) const
{
    // The mean needs a pass of its own before the deviations from it can be summed.
    const double mean = Mean(x0, y0, x1, y1).Brightness();
    double sum = 0.0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double d = At(x, y).Brightness() - mean;
            sum += d * d;
            ++count;
        }
    return count > 0 ? std::sqrt(sum / count) : 0.0;
}

bool ColorFrame::SavePng(const std::string& path) const
{
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    std::vector<unsigned char> rows(rgba_.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rows[(height_ - 1 - y) * stride], &rgba_[y * stride], stride);
    return stbi_write_png(path.c_str(), width_, height_, 4, rows.data(), static_cast<int>(stride)) != 0;
}

} // namespace BackendTest
