#pragma once
// Reads an uncompressed (types 2 and 3) or run-length (type 10) TGA image of
// 8, 24 or 32 bits per pixel through the resource loader into RGB or RGBA
// bytes (grey images stay one byte per pixel). Rows stay in file order. One
// loader may read several files in a row; each load replaces the last.
#include <Marova/MemObject.h>

#include <cstdint>

namespace Marova {

class ResourceLoader;

class TGALoader : public MemObject {
public:
    TGALoader() = default;
    virtual ~TGALoader();

    TGALoader(const TGALoader&) = delete;
    TGALoader& operator=(const TGALoader&) = delete;

    // False for a missing file (the caller reports it), and with "Invalid TGA
    // header" for a header this loader cannot read or a file shorter than
    // its header says.
    bool Load(const char* name, ResourceLoader* loader);

    // Null until a load succeeds.
    const std::uint8_t* GetData() const { return data_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBitsPerPixel() const { return bitsPerPixel_; }
    int GetBytesPerPixel() const { return bitsPerPixel_ >> 3; }

private:
    void FreeData();

    std::uint8_t* data_ = nullptr; // library allocator
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
};

} // namespace Marova
