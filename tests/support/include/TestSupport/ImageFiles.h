#pragma once
// Small image files for the tests of the DevIL readers, built byte by byte:
// colour-mapped TGA, BMP and PNG files, and DDS headers, with whatever their
// headers and pixels should claim (the hostile ones among them).
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Little-endian and big-endian fields appended to out.
void Put16(std::string& out, std::uint16_t v);
void Put32(std::string& out, std::uint32_t v);
void PutBig32(std::string& out, std::uint32_t v);

// A colour-mapped TGA, top row first, of a map of 24-bit (B, G, R) entries
// and 8-bit indices; type 9 takes run-length packets in place of indices.
std::string PaletteTga(std::uint16_t width, std::uint16_t height, const std::string& map, const std::string& pixels,
                       char type = 1);

// An 8-bit BMP of the given palette (B, G, R, 0 a colour) whose colours-used
// field says used, with its pixel bytes as given: rows bottom up, or
// run-length packets with compression 1.
std::string PaletteBmp(int width, int height, std::uint32_t used, const std::string& palette, const std::string& pixels,
                       std::uint32_t compression = 0);

// A PNG of 8-bit palette indices (one row of indices each, top first) and an
// RGB palette, checksums and all; the rows are stored uncompressed in their
// deflate stream.
std::string PalettePng(std::uint32_t width, const std::string& palette, const std::vector<std::string>& rows);

// A DDS header (no pixels) with the pixel format's flags, four-character code
// and bits; mips above 0 set the mip count, caps2 the cube map and volume
// bits. The pitch flag is set, its field 0.
std::string DdsHeader(std::uint32_t width, std::uint32_t height, std::uint32_t formatFlags, const char* fourCC,
                      std::uint32_t bits, std::uint32_t mips = 0, std::uint32_t caps2 = 0);

// The DDS file with its pitch field set.
std::string WithPitch(std::string file, std::uint32_t pitch);

} // namespace TestSupport
