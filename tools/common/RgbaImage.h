#pragma once
// An 8-bit RGBA picture with its top row first, as DDS files store them.
#include <cstdint>
#include <vector>

struct RgbaImage {
    RgbaImage() = default;
    RgbaImage(int width, int height) : width(width), height(height), pixels(static_cast<std::size_t>(width) * height * 4) {}

    std::uint8_t* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // Components in [0, 1], clamped and rounded.
    void Set(int x, int y, float r, float g, float b, float a = 1.0f);

    // Half the size in each direction (at least 1), each pixel the mean of
    // the two by two it covers.
    RgbaImage HalfSize() const;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
