#include <HalvaneD3DCommon/ImageDecoder.h>

#include "DevILMemory.h"
#include "ImageHeader.h"

#include <IL/il.h>

#include <algorithm>
#include <mutex>

namespace D3DCommon {

namespace {

std::mutex g_devilMutex;  // DevIL keeps one current image per process

ILenum DevILType(ImageFormat format)
{
    switch (format) {
    case ImageFormat::BMP: return IL_BMP;
    case ImageFormat::PNG: return IL_PNG;
    case ImageFormat::TGA: return IL_TGA;
    case ImageFormat::DDS: return IL_DDS;
    }
    return IL_TYPE_UNKNOWN;
}

// DevIL looks a colour-mapped image's indices up in its palette unchecked:
// a TGA, BMP or PNG whose pixels name colours past its map had it read past
// the palette. The indices are checked as DevIL decoded them, so every
// encoding (run-length packets, row padding, deltas) is covered by one rule.
std::string CheckPaletteIndices()
{
    if (ilGetInteger(IL_IMAGE_FORMAT) != IL_COLOUR_INDEX) return {};
    const ILubyte* indices = ilGetData();
    const ILint count = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    if (!indices || count <= 0 || !ilGetPalette() || ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL) != 1)
        return "DevIL decoded a colour-mapped image without a palette of single-byte indices";
    const unsigned highest = *std::max_element(indices, indices + count);
    const unsigned colours = static_cast<unsigned>(std::max(0, ilGetInteger(IL_PALETTE_NUM_COLS)));
    if (highest < colours) return {};
    return "the image's pixels name colour " + std::to_string(highest) + " of a palette of " + std::to_string(colours);
}

// Converts DevIL's bound image and copies its texels out.
bool CopyBound(const ImageHeader& header, DecodedImage& image)
{
    const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
    image.alpha = format == IL_RGBA || format == IL_BGRA || format == IL_LUMINANCE_ALPHA || format == IL_ALPHA;
    image.grey = format == IL_LUMINANCE;
    if (!ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) return false;
    // Only an image of the header's size, converted to one plane of RGBA
    // bytes, holds the bytes copied below.
    image.width = static_cast<unsigned>(ilGetInteger(IL_IMAGE_WIDTH));
    image.height = static_cast<unsigned>(ilGetInteger(IL_IMAGE_HEIGHT));
    const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 4;
    const ILubyte* pixels = ilGetData();
    if (image.width != header.width || image.height != header.height || ilGetInteger(IL_IMAGE_DEPTH) != 1
        || ilGetInteger(IL_IMAGE_FORMAT) != IL_RGBA || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE
        || ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL) != 4
        || static_cast<std::size_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) != bytes || !pixels)
        return false;
    image.rgba.assign(pixels, pixels + bytes);
    return true;
}

} // namespace

bool DecodeImage(const void* data, std::size_t size, unsigned largestSide, DecodedImage& image, std::string& error)
{
    ImageHeader header;
    error = CheckImageHeader(static_cast<const unsigned char*>(data), size, largestSide, header);
    if (!error.empty()) return false;

    std::lock_guard<std::mutex> hold(g_devilMutex);
    static const bool initialised = [] {
        RouteDevILMemory();
        ilInit();
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
        return true;
    }();
    (void)initialised;
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    DevILAllocations loading;
    // The format the header showed, not DevIL's own guess from the bytes.
    const bool loaded = ilLoadL(DevILType(header.format), data, static_cast<ILuint>(size));
    loading.Stop();
    if (loaded) error = CheckPaletteIndices();
    const bool ok = loaded && error.empty() && CopyBound(header, image);
    ilDeleteImages(1, &name);
    if (!loaded) loading.FreeLost();
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (!ok && error.empty()) error = "DevIL could not decode the image";
    return ok;
}

} // namespace D3DCommon
