#pragma once
// The framebuffer of a rendering test read back as colours in [0, 1], with
// the measures the cloud tests make on it, and a PNG of it to look at.
#include <HalvanePlatform/GLContextEGL.h>

#include <string>
#include <vector>

namespace BackendTest {

struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
    double Brightness() const { return (r + g + b) / 3.0; }
    // How far the colour is from grey: the largest channel less the smallest.
    double Saturation() const;
    // Blue over red: above 1 for a clear daytime sky.
    double Blueness() const { return b / (r + 1e-3); }
};

class ColorFrame {
public:
    // The whole framebuffer of the context; x to the right, y upward.
    static ColorFrame Read(const Platform::GLContextEGL& gl);
    // RGBA bytes, bottom row first.
    static ColorFrame FromPixels(int width, int height, const std::vector<unsigned char>& rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const;
    // The mean over the rectangle [x0, x1) x [y0, y1).
    Rgb Mean(int x0, int y0, int x1, int y1) const;
    // Standard deviation of the brightness over the rectangle.
    double BrightnessSpread(int x0, int y0, int x1, int y1) const;

    // As a PNG file, top row first.
    bool SavePng(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> rgba_;
};

} // namespace BackendTest
