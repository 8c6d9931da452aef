/*
 * Turns the bytes of a TGA file into pixels through the shared decoder, then on request into RGBA
 * for upload.
 */
#include "TgaImage.h"

#include <HalvaneCommon/TgaDecoder.h>

namespace WelkaraGL {

bool TgaImage::Decode(const unsigned char* data, std::size_t size)
{
    pixels_.clear();
    HalvaneCommon::TgaHeader header;
    if (!HalvaneCommon::ReadTgaHeader(data, size, header) || !HalvaneCommon::IsReadableTga(header, size)) return false;
    // Decoding goes into a local buffer that is swapped in at the end, so a failure midway leaves
    // no half-read pixels behind.
    std::vector<std::uint8_t> pixels(header.ImageBytes());
    if (!HalvaneCommon::DecodeTgaPixels(data, size, header, pixels.data())) return false;
    width_ = header.width;
    height_ = header.height;
    bytesPerPixel_ = static_cast<int>(header.BytesPerPixel());
    pixels_.swap(pixels);
    return true;
}

std::vector<std::uint8_t> TgaImage::ToRgba() const
{
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<std::uint8_t> rgba(count * 4);
    // With no pixels held the loop is skipped and the zeros stay.
    for (std::size_t p = 0; p < count && !pixels_.empty(); ++p) {
        const std::uint8_t* s = &pixels_[p * bytesPerPixel_];
        std::uint8_t* t = &rgba[p * 4];
        if (bytesPerPixel_ == 1) {
            t[0] = t[1] = t[2] = t[3] = s[0];
        } else {
            t[0] = s[0];
            t[1] = s[1];
            t[2] = s[2];
            // Three-byte pixels have no alpha and become opaque.
            t[3] = bytesPerPixel_ == 4 ? s[3] : 255;
        }
    }
    return rgba;
}

} // namespace WelkaraGL
