#include <HalvaneD3DCommon/ImageDecoder.h>

#include "ImageHeader.h"

#include <IL/il.h>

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

} // namespace

bool DecodeImage(const void* data, std::size_t size, unsigned largestSide, DecodedImage& image, std::string& error)
{
    ImageHeader header;
    error = CheckImageHeader(static_cast<const unsigned char*>(data), size, largestSide, header);
    if (!error.empty()) return false;

    std::lock_guard<std::mutex> hold(g_devilMutex);
    static const bool initialised = [] {
        ilInit();
        ilEnable(IL_ORIGIN_SET);
        ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
        return true;
    }();
    (void)initialised;
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    // The format the header showed, not DevIL's own guess from the bytes.
    bool ok = ilLoadL(DevILType(header.format), data, static_cast<ILuint>(size));
    if (ok) {
        const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
        image.alpha = format == IL_RGBA || format == IL_BGRA || format == IL_LUMINANCE_ALPHA || format == IL_ALPHA;
        image.grey = format == IL_LUMINANCE;
        ok = ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
    }
    if (ok) {
        image.width = static_cast<unsigned>(ilGetInteger(IL_IMAGE_WIDTH));
        image.height = static_cast<unsigned>(ilGetInteger(IL_IMAGE_HEIGHT));
        const ILubyte* pixels = ilGetData();
        ok = image.width == header.width && image.height == header.height && pixels;
        if (ok) image.rgba.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 4);
    }
    ilDeleteImages(1, &name);
    while (ilGetError() != IL_NO_ERROR) {
    }
    if (!ok) error = "DevIL could not decode the image";
    return ok;
}

} // namespace D3DCommon
