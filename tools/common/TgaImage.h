#pragma once
// An 8-bit RGB or RGBA image written as an uncompressed TGA (type 2) with the
// bottom row first, the form the ocean's texture loader reads.
#include <cstdint>
#include <string>
#include <vector>

class TgaImage {
public:
    TgaImage(int width, int height, int channels);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Components in [0, 1], clamped; row 0 is the bottom row.
    void Set(int x, int y, float r, float g, float b, float a = 1.0f);

    bool Write(const std::string& path) const;

private:
    int width_;
    int height_;
    int channels_;
    std::vector<std::uint8_t> rgba_;
};
