#pragma once
// DDS files made by the tests: the magic, a 124-byte header with the fields
// the readers use and `dataBytes` bytes of blocks, each block of one colour.
#include <cstdint>
#include <string>

struct DdsFixture {
    std::uint32_t width = 64;
    std::uint32_t height = 32;
    std::uint32_t mipmapCount = 7;
    std::uint32_t linearSize = 1024;
    std::string fourCC = "DXT1";
    std::size_t dataBytes = 1384;
    // The colour of every DXT1 block (RGB565), so an uploaded texture shows it.
    std::uint16_t colour565 = 0xF800; // red

    std::string Bytes() const;
};
