/*
 * Builds a small DDS file in memory from the fixture's fields: 128 bytes of magic and header, then
 * one repeated colour block.
 */
#include "support/DdsFixture.h"

std::string DdsFixture::Bytes() const
{
    std::string bytes(128, '\0');
    auto put32 = [&](std::size_t offset, std::uint32_t value) {
        // Low byte first whatever the host's byte order: 124 becomes 7C 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>(value >> (8 * i));
    };
    bytes.replace(0, 4, "DDS ");
    put32(4, 124);
    put32(12, height);
    put32(16, width);
    put32(20, linearSize);
    put32(28, mipmapCount);
    bytes.replace(84, 4, fourCC.substr(0, 4));
    // DXT1 blocks: both end colours the same, every texel the first.
    const int blockBytes = fourCC == "DXT1" ? 8 : 16;
    std::string block(blockBytes, '\0');
    const int colourOffset = blockBytes - 8;
    block[colourOffset] = static_cast<char>(colour565 & 0xFF);
    block[colourOffset + 1] = static_cast<char>(colour565 >> 8);
    block[colourOffset + 2] = static_cast<char>(colour565 & 0xFF);
    block[colourOffset + 3] = static_cast<char>(colour565 >> 8);
    if (blockBytes == 16)
        block[0] = block[1] = static_cast<char>(0xFF); // opaque alpha end points
    // Whole blocks may overshoot, and the resize cuts the last one: 1384 bytes are exactly 173
    // blocks of 8, 1380 would end in half a block.
    while (bytes.size() < 128 + dataBytes)
        bytes += block;
    bytes.resize(128 + dataBytes);
    return bytes;
}
