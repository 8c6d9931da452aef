/*
 * Reads the framebuffer back, drops alpha and reverses the row order in one copy, then writes the
 * PNG, reporting failure through the result.
 */
#include "FramePng.h"

#include <stb_image_write.h>

#include <cstdint>
#include <vector>

namespace BackendTest {

bool SaveFramePng(const Platform::GLContextEGL& gl, const std::string& path)
{
    const int width = gl.Width(), height = gl.Height();
    const std::vector<std::uint8_t> rgba = gl.ReadPixels(0, 0, width, height);
    // A short read-back would send the copy below past the end of the buffer.
    if (rgba.size() < static_cast<std::size_t>(width) * height * 4) return false;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(height - 1 - y) * width + x) * 3 + c] =
                    rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

} // namespace BackendTest
