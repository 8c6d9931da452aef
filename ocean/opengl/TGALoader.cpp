#include "TGALoader.h"

#include <Marova/Allocator.h>
#include <Marova/LogMessage.h>
#include <Marova/ResourceLoader.h>

#include <cstring>
#include <utility>

namespace Marova {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kGrey = 3;
constexpr std::uint8_t kRunLengthTrueColour = 10;

struct Header {
    std::size_t pixelOffset;
    std::uint8_t imageType;
    int width;
    int height;
    int bitsPerPixel;
    int bytesPerPixel;
};

bool ReadHeader(const std::uint8_t* file, std::size_t size, Header& header)
{
    if (size < kHeaderSize) return false;
    header.pixelOffset = kHeaderSize + file[0];
    header.imageType = file[2];
    header.width = file[12] | (file[13] << 8);
    header.height = file[14] | (file[15] << 8);
    header.bitsPerPixel = file[16];
    header.bytesPerPixel = file[16] >> 3;
    const bool knownType = header.imageType == kTrueColour || header.imageType == kGrey ||
                           header.imageType == kRunLengthTrueColour;
    const bool knownDepth = header.bytesPerPixel == 1 || header.bytesPerPixel == 3 || header.bytesPerPixel == 4;
    return knownType && header.width != 0 && header.height != 0 && knownDepth;
}

// Decodes run-length packets into exactly outSize bytes; false when the
// packets run past the file's end.
bool DecodeRunLength(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                     int bytesPerPixel)
{
    const std::size_t pixelBytes = static_cast<std::size_t>(bytesPerPixel);
    std::size_t read = 0, written = 0;
    while (written < outSize) {
        if (read >= inSize) return false;
        const std::uint8_t packet = in[read++];
        const std::size_t count = (packet & 0x7f) + 1u;
        if (count * pixelBytes > outSize - written) return false;
        if (packet & 0x80) {
            if (inSize - read < pixelBytes) return false;
            for (std::size_t i = 0; i < count; ++i) std::memcpy(out + written + i * pixelBytes, in + read, pixelBytes);
            read += pixelBytes;
        } else {
            if (inSize - read < count * pixelBytes) return false;
            std::memcpy(out + written, in + read, count * pixelBytes);
            read += count * pixelBytes;
        }
        written += count * pixelBytes;
    }
    return true;
}

} // namespace

TGALoader::~TGALoader()
{
    FreeData();
}

void TGALoader::FreeData()
{
    GetAllocator()->Free(data_);
    data_ = nullptr;
}

bool TGALoader::Load(const char* name, ResourceLoader* loader)
{
    FreeData();
    if (!loader) return false;
    char* file = nullptr;
    unsigned int size = 0;
    if (!loader->LoadResource(name, &file, &size, false)) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file);

    // The header's sizes are checked against the file before anything is
    // allocated or copied: a short or lying file is rejected, never over-read.
    Header header;
    bool valid = ReadHeader(bytes, size, header) && header.pixelOffset <= size;
    const std::size_t imageBytes = static_cast<std::size_t>(header.width) * header.height * header.bytesPerPixel;
    const std::size_t available = valid ? size - header.pixelOffset : 0;
    if (valid && header.imageType != kRunLengthTrueColour) valid = imageBytes <= available;
    // Each run-length packet of one header byte and one pixel yields at most 128 pixels.
    if (valid && header.imageType == kRunLengthTrueColour)
        valid = imageBytes / header.bytesPerPixel <= available / (1u + header.bytesPerPixel) * 128u;

    std::uint8_t* pixels = valid ? static_cast<std::uint8_t*>(GetAllocator()->Allocate(imageBytes)) : nullptr;
    if (pixels) {
        const std::uint8_t* source = bytes + header.pixelOffset;
        if (header.imageType == kRunLengthTrueColour) {
            valid = DecodeRunLength(source, available, pixels, imageBytes, header.bytesPerPixel);
        } else {
            std::memcpy(pixels, source, imageBytes);
        }
    }
    loader->FreeResource(file);
    if (!valid || !pixels) {
        GetAllocator()->Free(pixels);
        if (!valid) LogMessage("Invalid TGA header");
        return false;
    }

    // True-colour pixels are stored BGR(A).
    if (header.imageType != kGrey && header.bytesPerPixel >= 3)
        for (std::size_t i = 0; i < imageBytes; i += header.bytesPerPixel) std::swap(pixels[i], pixels[i + 2]);

    data_ = pixels;
    width_ = header.width;
    height_ = header.height;
    bitsPerPixel_ = header.bitsPerPixel;
    return true;
}

} // namespace Marova
