/*
 * Builds small image files in memory as byte strings, field by field, so a test can make a header
 * claim what its pixels do not bear out. The little-endian and big-endian writers append to a
 * string, so the builders must call them in the order the format lays down its fields. Sizes and
 * counts from the caller are not checked against the data.
 */
#include <TestSupport/ImageFiles.h>

namespace TestSupport {

namespace {

// The term 0u - (crc & 1u) is all ones for a set low bit and 0 otherwise, so the polynomial is
// mixed in just for set bits. Starting from all ones and inverting at the end is the form PNG
// chunks want.
std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zlib stream of one stored deflate block (up to 65535 bytes).
std::string StoredZlib(const std::string& bytes)
{
    // Two bytes of zlib header, then 1 for a stored block that is also the last. Its length must
    // follow twice, the second time with its bits inverted.
    std::string stream = "\x78\x01\x01";
    const auto length = static_cast<std::uint16_t>(bytes.size());
    Put16(stream, length);
    Put16(stream, static_cast<std::uint16_t>(~length));
    stream += bytes;
    // Adler-32, which ends the stream high byte first: bytes 0 and 1 take a to 2 and b to 3,
    // giving 0x00030002.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(stream, (b << 16) | a);
    return stream;
}

} // namespace

void Put16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v & 0xffff));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

void PutBig32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

std::string PaletteTga(std::uint16_t width, std::uint16_t height, const std::string& map, const std::string& pixels,
                       char type)
{
    std::string file(18, '\0');
    file[1] = 1;
    file[2] = type;
    // Counts entries, not bytes: a map of 6 bytes is 2 colours.
    file[5] = static_cast<char>(map.size() / 3);
    file[7] = 24;
    file[12] = static_cast<char>(width);
    file[14] = static_cast<char>(height);
    file[16] = 8;
    file[17] = 0x20;
    return file + map + pixels;
}

std::string PaletteBmp(int width, int height, std::uint32_t used, const std::string& palette, const std::string& pixels,
                       std::uint32_t compression)
{
    // The headers take 14 and 40 bytes, so a palette of two colours puts the pixels at 62. This
    // follows the palette really given, whatever used claims.
    const std::uint32_t offset = static_cast<std::uint32_t>(54 + palette.size());
    std::string file = "BM";
    Put32(file, static_cast<std::uint32_t>(offset + pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, 40);
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(height));
    Put16(file, 1);
    Put16(file, 8);
    Put32(file, compression);
    for (int i = 0; i < 3; ++i) Put32(file, 0);
    Put32(file, used);
    Put32(file, 0);
    return file + palette + pixels;
}

std::string PalettePng(std::uint32_t width, const std::string& palette, const std::vector<std::string>& rows)
{
    std::string file = "\x89PNG\r\n\x1a\n";
    auto chunk = [&file](const char* type, const std::string& data) {
        PutBig32(file, static_cast<std::uint32_t>(data.size()));
        // The checksum covers type and data, but not the length before them.
        const std::string typed = type + data;
        file += typed;
        PutBig32(file, Crc32(typed));
    };
    std::string header;
    PutBig32(header, width);
    PutBig32(header, static_cast<std::uint32_t>(rows.size()));
    // The length is passed because the zeros would otherwise end the literal after two bytes.
    header += std::string("\x08\x03\0\0\0", 5);
    chunk("IHDR", header);
    chunk("PLTE", palette);
    std::string filtered;
    // Filter type 0 in front of a row leaves its indices as they are.
    for (const std::string& row : rows) filtered += '\0' + row;
    chunk("IDAT", StoredZlib(filtered));
    chunk("IEND", "");
    return file;
}

std::string DdsHeader(std::uint32_t width, std::uint32_t height, std::uint32_t formatFlags, const char* fourCC,
                      std::uint32_t bits, std::uint32_t mips, std::uint32_t caps2)
{
    std::string file = "DDS ";
    Put32(file, 124);
    Put32(file, 0x100F | (mips ? 0x20000u : 0u));
    Put32(file, height);
    Put32(file, width);
    Put32(file, 0);
    Put32(file, 0);
    Put32(file, mips);
    for (int i = 0; i < 11; ++i) Put32(file, 0);
    Put32(file, 32);
    Put32(file, formatFlags);
    file += fourCC ? std::string(fourCC, 4) : std::string(4, '\0');
    Put32(file, bits);
    for (std::uint32_t mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u}) Put32(file, mask);
    Put32(file, 0x1000);
    Put32(file, caps2);
    for (int i = 0; i < 3; ++i) Put32(file, 0);
    return file;
}

std::string WithPitch(std::string file, std::uint32_t pitch)
{
    std::string field;
    Put32(field, pitch);
    // Magic, size, flags, height and width take 4 bytes each, which puts the pitch at 20.
    return file.replace(20, 4, field);
}

} // namespace TestSupport
