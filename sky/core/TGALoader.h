#pragma once
// Reads a Truevision TGA file of the resource folder into tightly packed
// pixels: uncompressed true colour (type 2), uncompressed greyscale (3) and
// run-length true colour (10), at 8, 24 or 32 bits per pixel. Rows stay in
// file order; colour pixels come out as R, G, B(, A).

namespace Welkara {

class TGALoader {
public:
    TGALoader() = default;
    TGALoader(const TGALoader&) = delete;
    TGALoader& operator=(const TGALoader&) = delete;
    virtual ~TGALoader();

    // Through the process resource loader. On failure no pixels are held;
    // dimensions already read from a header stay.
    bool Load(const char* name);

    const unsigned char* GetPixels() const { return pixels_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBitsPerPixel() const { return bitsPerPixel_; }

private:
    void FreePixels();

    unsigned char* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
};

} // namespace Welkara
