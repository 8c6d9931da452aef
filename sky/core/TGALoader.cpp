/*
 * Loads a TGA image in stages: fetch the file through the resource loader, read its header, check
 * it, then decode into a buffer this object owns. Each stage runs only if the one before
 * succeeded, and the file is given back at the end either way.
 */
#include "TGALoader.h"

#include <Welkara/Allocator.h>
#include <Welkara/ResourceLoader.h>

#include <HalvaneCommon/TgaDecoder.h>

namespace Welkara {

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
    // The old image goes first, so pointers from an earlier GetPixels are invalid even if this
    // load fails.
    FreePixels();
    ResourceLoader* loader = GetProcessResourceLoader();
    if (!loader) return false;
    char* file = nullptr;
    unsigned size = 0;
    if (!loader->LoadResource(name, &file, &size, false)) {
        loader->NoteUnusableResource(name);
        return false;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file);

    HalvaneCommon::TgaHeader header;
    bool ok = HalvaneCommon::ReadTgaHeader(bytes, size, header);
    if (ok) {
        // Taken before the checks: a refused header's sizes stay too.
        width_ = header.width;
        height_ = header.height;
        bitsPerPixel_ = header.bitsPerPixel;
        ok = HalvaneCommon::IsReadableTga(header, size);
    }
    if (ok) {
        pixels_ = static_cast<unsigned char*>(GetDefaultAllocator()->Allocate(header.ImageBytes()));
        ok = pixels_ && HalvaneCommon::DecodeTgaPixels(bytes, size, header, pixels_);
        if (!ok) FreePixels();
    }
    // Must follow decoding, which reads straight from the file's bytes.
    loader->FreeResource(file);
    if (!ok) loader->NoteUnusableResource(name);
    return ok;
}

} // namespace Welkara
