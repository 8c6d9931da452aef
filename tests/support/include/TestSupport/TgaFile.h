#pragma once
// Small TGA files for tests: an 18-byte header with the fields the readers
// look at (and an image ID of the given length after it), and pixel bytes
// written as numbers.
#include <initializer_list>
#include <string>

namespace TestSupport {

inline std::string TgaHeader(int type, int width, int height, int bits, int idLength = 0)
{
    std::string header(18, '\0');
    header[0] = static_cast<char>(idLength);
    header[2] = static_cast<char>(type);
    header[12] = static_cast<char>(width & 0xFF);
    header[13] = static_cast<char>(width >> 8);
    header[14] = static_cast<char>(height & 0xFF);
    header[15] = static_cast<char>(height >> 8);
    header[16] = static_cast<char>(bits);
    return header + std::string(static_cast<std::size_t>(idLength), 'I');
}

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

} // namespace TestSupport
