/*
 * Writes and reads PNG files through stb, turning the rows over on the way, since the tests hold
 * pictures bottom row first and the file holds them top row first.
 */
#include <TestSupport/PngFile.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace TestSupport {

bool SavePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return false;
    // Top row first in the file: start at the last row and step backwards.
    const std::uint8_t* top = rgba.data() + static_cast<std::size_t>(height - 1) * width * 4;
    // The negative stride walks upwards through memory: at 2 x 3 pixels top is 16 bytes in and
    // each step goes back 8.
    return stbi_write_png(path.c_str(), width, height, 4, top, -width * 4) != 0;
}

bool LoadPng(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgba)
{
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels gives RGBA whatever the file holds; channels just receives the file's
    // own count.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) return false;
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    rgba->resize(row * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba->data() + static_cast<std::size_t>(y) * row, pixels + static_cast<std::size_t>(h - 1 - y) * row,
                    row);
    stbi_image_free(pixels);
    *width = w;
    *height = h;
    return true;
}

} // namespace TestSupport
