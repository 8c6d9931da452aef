#pragma once
// The framebuffer of a rendering test read back as brightness (the mean of
// R, G and B in [0, 1]), with the few measures the sky tests make on it.
#include <HalvanePlatform/GLContextEGL.h>

#include <vector>

namespace BackendTest {

class GreyFrame {
public:
    // The whole framebuffer of the context; x to the right, y upward.
    static GreyFrame Read(const Platform::GLContextEGL& gl);

    GreyFrame(int width, int height) : width_(width), height_(height), values_(width * height, 0.0) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    double At(int x, int y) const { return values_[y * width_ + x]; }
    double& At(int x, int y) { return values_[y * width_ + x]; }

    // Pixel by pixel difference, this minus the other (same size).
    GreyFrame Minus(const GreyFrame& other) const;
    double Median() const;
    // Pixels brighter than the threshold.
    int CountAbove(double threshold) const;
    // Small bright points: pixels at least as bright as their eight
    // neighbours (strictly brighter than those scanned before, so a flat pair
    // counts once) that stand out from the neighbours' mean by more than
    // the contrast. The border rows and columns are not centres.
    int CountPeaks(double contrast) const;

private:
    int width_;
    int height_;
    std::vector<double> values_;
};

} // namespace BackendTest
