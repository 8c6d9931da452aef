#include <Welkara/TGALoader.h>

#include <Welkara/Allocator.h>
#include <Welkara/ResourceLoader.h>

#include <cstddef>
#include <cstring>

namespace Welkara {

namespace {

constexpr std::size_t kHeaderSize = 18;

// B, G, R(, A) to R, G, B(, A).
void CopySwapped(unsigned char* to, const unsigned char* from, std::size_t bytesPerPixel)
{
    std::memcpy(to, from, bytesPerPixel);
    if (bytesPerPixel >= 3) {
        to[0] = from[2];
        to[2] = from[0];
    }
}

// Whether pixel data of the given size can hold the image: all of it
// uncompressed; with run-length packets, each of at least a header byte and
// one pixel, which stand for at most 128 pixels.
bool FileCanHold(int type, std::size_t pixelCount, std::size_t bytesPerPixel, std::size_t available)
{
    if (type != 10) return pixelCount <= available / bytesPerPixel;
    return pixelCount <= available / (1 + bytesPerPixel) * 128;
}

// Decodes the pixel data; every size is checked against what the file holds.
bool Decode(const unsigned char* data, std::size_t size, int type, std::size_t pixelCount,
            std::size_t bytesPerPixel, unsigned char* out)
{
    const std::size_t imageBytes = pixelCount * bytesPerPixel;
    if (type == 2 || type == 3) {
        if (size < imageBytes) return false;
        if (type == 3) {
            std::memcpy(out, data, imageBytes);
        } else {
            for (std::size_t i = 0; i < pixelCount; ++i)
                CopySwapped(out + i * bytesPerPixel, data + i * bytesPerPixel, bytesPerPixel);
        }
        return true;
    }
    std::size_t at = 0;
    std::size_t written = 0;
    while (written < pixelCount) {
        if (at >= size) return false;
        const unsigned header = data[at++];
        const std::size_t run = header >= 128 ? header - 127 : header + 1;
        if (run > pixelCount - written) return false;
        const std::size_t packetBytes = header >= 128 ? bytesPerPixel : run * bytesPerPixel;
        if (packetBytes > size - at) return false;
        for (std::size_t i = 0; i < run; ++i) {
            const unsigned char* from = data + at + (header >= 128 ? 0 : i * bytesPerPixel);
            CopySwapped(out + (written + i) * bytesPerPixel, from, bytesPerPixel);
        }
        at += packetBytes;
        written += run;
    }
    return true;
}

} // namespace

TGALoader::~TGALoader()
{
    FreePixels();
}

void TGALoader::FreePixels()
{
    GetDefaultAllocator()->Free(pixels_);
    pixels_ = nullptr;
}

bool TGALoader::Load(const char* name)
{
    FreePixels();
    ResourceLoader* loader = GetProcessResourceLoader();
    if (!loader) return false;
    char* file = nullptr;
    unsigned size = 0;
    if (!loader->LoadResource(name, &file, &size, false)) return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file);

    bool ok = size >= kHeaderSize;
    int type = 0;
    if (ok) {
        width_ = bytes[12] | (bytes[13] << 8);
        height_ = bytes[14] | (bytes[15] << 8);
        bitsPerPixel_ = bytes[16];
        type = bytes[2];
        ok = (type == 2 || type == 3 || type == 10) && width_ != 0 && height_ != 0 &&
             (bitsPerPixel_ == 8 || bitsPerPixel_ == 24 || bitsPerPixel_ == 32);
    }
    const std::size_t dataStart = kHeaderSize + (ok ? bytes[0] : 0);
    ok = ok && dataStart <= size;
    const std::size_t bytesPerPixel = static_cast<std::size_t>(bitsPerPixel_) / 8;
    const std::size_t pixelCount = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // The header's size is checked against the file before anything is
    // allocated: an 18-byte file must not ask for gigabytes.
    ok = ok && FileCanHold(type, pixelCount, bytesPerPixel, size - dataStart);
    if (ok) {
        pixels_ = static_cast<unsigned char*>(GetDefaultAllocator()->Allocate(pixelCount * bytesPerPixel));
        ok = pixels_ && Decode(bytes + dataStart, size - dataStart, type, pixelCount, bytesPerPixel, pixels_);
        if (!ok) FreePixels();
    }
    loader->FreeResource(file);
    return ok;
}

} // namespace Welkara
