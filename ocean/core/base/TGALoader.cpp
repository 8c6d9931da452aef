#include "TGALoader.h"

#include <Marova/Allocator.h>
#include <Marova/ResourceLoader.h>

#include "base/LogMessage.h"

#include <HalvaneCommon/TgaDecoder.h>

#include <string>

namespace Marova {

namespace {

// A sound file whose image is beyond the decode budget is named: nothing
// else tells which texture was left out.
std::string TooLarge(const char* name, const HalvaneCommon::TgaHeader& header)
{
    return std::string("TGA image too large: ") + name + " is " + std::to_string(header.width) + " x "
           + std::to_string(header.height) + " pixels, more than "
           + std::to_string(HalvaneCommon::kImageDecodeBudget >> 20) + " MiB to decode";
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

    // The header's sizes are checked against the file and the decode budget
    // before anything is allocated or copied: a short or lying file is
    // rejected, never over-read.
    HalvaneCommon::TgaHeader header;
    const bool held = HalvaneCommon::ReadTgaHeader(bytes, size, header) && HalvaneCommon::FileHoldsTga(header, size);
    const bool tooLarge = held && !header.WithinDecodeBudget();
    bool valid = held && !tooLarge;
    auto* pixels = valid ? static_cast<std::uint8_t*>(GetAllocator()->Allocate(header.ImageBytes())) : nullptr;
    if (pixels) valid = HalvaneCommon::DecodeTgaPixels(bytes, size, header, pixels);
    loader->FreeResource(file);
    if (!valid || !pixels) {
        GetAllocator()->Free(pixels);
        if (tooLarge) LogMessage(TooLarge(name, header).c_str());
        else if (!valid) LogMessage("Invalid TGA header");
        return false;
    }

    data_ = pixels;
    width_ = header.width;
    height_ = header.height;
    bitsPerPixel_ = header.bitsPerPixel;
    return true;
}

} // namespace Marova
