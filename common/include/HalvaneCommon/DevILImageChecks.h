#pragma once
// What a DevIL reader of image files checks beside the header
// (HalvaneCommon/ImageHeader.h): the data is loaded as the format its header
// showed, not as DevIL guesses from a name or the bytes, and a colour-mapped
// image's pixels must name colours of its palette before DevIL converts it.
// For the readers that link DevIL themselves (the Direct3D layers' texture
// loaders, the demo's model textures); the caller holds DevIL's one bound
// image.
#include <HalvaneCommon/ImageHeader.h>

#include <IL/il.h>

#include <algorithm>
#include <string>

namespace HalvaneCommon {

inline ILenum DevILType(ImageFormat format)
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
// the palette. The indices are checked as DevIL decoded the bound image, so
// every encoding (run-length packets, row padding, deltas) is covered by one
// rule. An empty string when they are sound, else why the image is refused.
inline std::string CheckPaletteIndices()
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

} // namespace HalvaneCommon
