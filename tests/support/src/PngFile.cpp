#include <TestSupport/PngFile.h>

#include <stb_image_write.h>

namespace TestSupport {

bool SavePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return false;
    // Top row first in the file: start at the last row and step backwards.
    const std::uint8_t* top = rgba.data() + static_cast<std::size_t>(height - 1) * width * 4;
    return stbi_write_png(path.c_str(), width, height, 4, top, -width * 4) != 0;
}

} // namespace TestSupport
