#pragma once
// A DDS file of DXT1, DXT3 or DXT5 blocks, read whole: the 4-byte magic (not
// compared), the 124-byte header (height, width, the top level's linear size,
// the mipmap count and the pixel format's four-character code) and the
// levels' blocks, largest first. The sizes come from the width, height and
// level count, never from the linear size, and a file too short for them,
// with a size of 0 or above 16384, more levels than its size allows or
// another format is refused before anything is allocated for its data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DdsImage {
    enum class Format { Dxt1, Dxt3, Dxt5 };
    struct Level {
        int width = 0;
        int height = 0;
        std::size_t offset = 0; // into data
        std::size_t size = 0;
    };

    // False with the reason when the file cannot be used.
    bool Read(const std::string& path, std::string& error);

    // The OpenGL compressed format of the blocks.
    unsigned GLFormat() const;
    // Levels down to 1 x 1 that the picture's size allows.
    int FullChainLength() const;

    int width = 0;
    int height = 0;
    Format format = Format::Dxt1;
    std::vector<Level> levels; // a mipmap count of 0 gives one level
    std::vector<std::uint8_t> data;
};
