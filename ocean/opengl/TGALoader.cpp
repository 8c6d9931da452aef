/*
 * Loads a TGA image through the host's resource loader into a pixel buffer that this object owns
 * until the next Load or its destruction. The size and depth members are set only after decoding
 * succeeds.
 */
#include "TGALoader.h"

#include <Marova/Allocator.h>
#include <Marova/ResourceLoader.h>

#include "LogMessage.h"

#include <HalvaneCommon/TgaDecoder.h>

namespace Marova {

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
    // Dropped first, so after a failed load data_ is null, not the previous image.
    FreeData();
    if (!loader) return false;
    char* file = nullptr;
    unsigned int size = 0;
    if (!loader->LoadResource(name, &file, &size, false)) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file);

    // The header's sizes are checked against the file before anything is
    // allocated or copied: a short or lying file is rejected, never over-read.
    HalvaneCommon::TgaHeader header;
    bool valid = HalvaneCommon::ReadTgaHeader(bytes, size, header) && HalvaneCommon::IsReadableTga(header, size);
    auto* pixels = valid ? static_cast<std::uint8_t*>(GetAllocator()->Allocate(header.ImageBytes())) : nullptr;
    if (pixels) valid = HalvaneCommon::DecodeTgaPixels(bytes, size, header, pixels);
    // Released only after decoding, because bytes points into this buffer.
    loader->FreeResource(file);
    // A failed allocation also ends here, but with valid still true, so it returns false without
    // the header message.
    if (!valid || !pixels) {
        GetAllocator()->Free(pixels);
        if (!valid) LogMessage("Invalid TGA header");
        return false;
    }

    data_ = pixels;
    width_ = header.width;
    height_ = header.height;
    bitsPerPixel_ = header.bitsPerPixel;
    return true;
}

} // namespace Marova
