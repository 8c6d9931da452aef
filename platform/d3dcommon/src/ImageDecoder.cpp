#include <HalvaneD3DCommon/ImageDecoder.h>

#include "DevILMemory.h"

#include <HalvaneCommon/DevILImageChecks.h>

#include <IL/il.h>

#include <mutex>

namespace D3DCommon {

namespace {

using HalvaneCommon::ImageHeader;

std::mutex g_devilMutex;  // DevIL keeps one current image per process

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
    error = HalvaneCommon::CheckImageHeader(static_cast<const unsigned char*>(data), size, largestSide, header);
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
    const bool loaded = ilLoadL(HalvaneCommon::DevILType(header.format), data, static_cast<ILuint>(size));
    loading.Stop();
    if (loaded) error = HalvaneCommon::CheckPaletteIndices();
    const bool ok = loaded && error.empty() && CopyBound(header, image);
    ilDeleteImages(1, &name);
    if (!loaded) loading.FreeLost();
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (!ok && error.empty()) error = "DevIL could not decode the image";
    return ok;
}

} // namespace D3DCommon
