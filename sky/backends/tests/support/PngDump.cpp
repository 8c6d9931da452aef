#include "PngDump.h"

#include <stb_image_write.h>

#include <cstdlib>

namespace BackendTest {

void DumpPng(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    const char* folder = std::getenv("HALVANE_TEST_PNG_DIR");
    if (!folder || !*folder || width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) return;
    // PNG rows run top down.
    stbi_flip_vertically_on_write(1);
    stbi_write_png((std::string(folder) + "/" + name + ".png").c_str(), width, height, 4, rgba.data(), width * 4);
}

} // namespace BackendTest
