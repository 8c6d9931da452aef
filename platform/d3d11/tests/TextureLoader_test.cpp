#include "support/HeadlessDevice.h"

#include <HalvaneD3D11/d3dx11tex.h>
#include <TestSupport/ImageFiles.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using TestSupport::DdsHeader;
using TestSupport::PaletteBmp;
using TestSupport::PalettePng;
using TestSupport::PaletteTga;
using TestSupport::Put16;
using TestSupport::Put32;
using TestSupport::PutBig32;
using TestSupport::WithPitch;

namespace {

// A 24-bit BMP of rgb texels given top row first (the file stores rows bottom up, padded to 4 bytes).
std::string Bmp(int width, int height, const std::vector<unsigned char>& rgb)
{
    int rowBytes = (width * 3 + 3) / 4 * 4;
    std::string file = "BM";
    Put32(file, static_cast<std::uint32_t>(54 + rowBytes * height));
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(height));
    Put16(file, 1);
    Put16(file, 24);
    for (int i = 0; i < 6; ++i) Put32(file, 0);
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* texel = &rgb[static_cast<std::size_t>((row * width + x) * 3)];
            file += static_cast<char>(texel[2]);
            file += static_cast<char>(texel[1]);
            file += static_cast<char>(texel[0]);
        }
        file.append(static_cast<std::size_t>(rowBytes - width * 3), '\0');
    }
    return file;
}

// An uncompressed 32-bit DDS (BGRA texels, top row first) of rgb texels given top row first.
std::string Dds(std::uint32_t width, std::uint32_t height, const std::vector<unsigned char>& rgb)
{
    std::string file = "DDS ";
    Put32(file, 124);
    Put32(file, 0x100F);  // caps, height, width, pitch, pixel format
    Put32(file, height);
    Put32(file, width);
    Put32(file, width * 4);
    Put32(file, 0);
    Put32(file, 0);
    for (int i = 0; i < 11; ++i) Put32(file, 0);
    Put32(file, 32);
    Put32(file, 0x41);  // RGB with alpha
    Put32(file, 0);
    Put32(file, 32);
    Put32(file, 0x00ff0000);
    Put32(file, 0x0000ff00);
    Put32(file, 0x000000ff);
    Put32(file, 0xff000000);
    Put32(file, 0x1000);  // a texture
    for (int i = 0; i < 4; ++i) Put32(file, 0);
    for (std::size_t texel = 0; texel < rgb.size() / 3; ++texel) {
        file += static_cast<char>(rgb[texel * 3 + 2]);
        file += static_cast<char>(rgb[texel * 3 + 1]);
        file += static_cast<char>(rgb[texel * 3]);
        file += static_cast<char>(255);
    }
    return file;
}

void AppendBytes(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// A PNG of the given header whose single IDAT chunk holds idatBytes bytes;
// without end the IEND chunk is left out. Chunk checksums are not checked
// before decoding, so they are left 0.
std::string PngHeader(std::uint32_t width, std::uint32_t height, std::size_t idatBytes, bool end = true)
{
    std::string file = "\x89PNG\r\n\x1a\n";
    auto chunk = [&file](const char* type, const std::string& data) {
        PutBig32(file, static_cast<std::uint32_t>(data.size()));
        file += type;
        file += data;
        PutBig32(file, 0);
    };
    std::string header;
    PutBig32(header, width);
    PutBig32(header, height);
    header += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, deflate, no interlace
    chunk("IHDR", header);
    chunk("IDAT", std::string(idatBytes, '\0'));
    if (end) chunk("IEND", "");
    return file;
}

// The DDS file with its linear-size field set and flagged.
std::string WithLinearSize(std::string file, std::uint32_t linearSize)
{
    std::string field;
    Put32(field, linearSize);
    file.replace(20, 4, field);
    file[10] = static_cast<char>(file[10] | 0x08);  // the linear-size flag, 0x80000
    return file;
}

// An uncompressed (type 2) or run-length (type 10) TGA header, rows stored
// bottom up unless topFirst.
std::string TgaHeader(std::uint16_t width, std::uint16_t height, char type, char bits = 32, bool topFirst = false)
{
    std::string file(18, '\0');
    file[2] = type;
    file[12] = static_cast<char>(width & 0xff);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xff);
    file[15] = static_cast<char>(height >> 8);
    file[16] = bits;
    file[17] = topFirst ? 0x20 : 0;
    return file;
}

// Run-length packets of 15-bit texels (little-endian, 5 bits each of red,
// green and blue): a raw packet of the given texels, or count copies of one.
std::string RawPacket(const std::vector<std::uint16_t>& texels)
{
    std::string packet(1, static_cast<char>(texels.size() - 1));
    for (std::uint16_t texel : texels) Put16(packet, texel);
    return packet;
}

std::string RunPacket(unsigned count, std::uint16_t texel)
{
    std::string packet(1, static_cast<char>(0x80 | (count - 1)));
    Put16(packet, texel);
    return packet;
}

} // namespace

using TextureLoaderTest = HeadlessDevice;

TEST_F(TextureLoaderTest, ImagesBecomeTopRowFirstTexturesWithFullMipChains)
{
    // 4x2: top row red, green, blue, white; bottom row black.
    std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string png;
    stbi_write_png_to_func(AppendBytes, &png, 4, 2, 3, rgb.data(), 12);
    // The same in run-length packets of 15-bit texels, whose 31 DevIL widens to 248.
    const std::string runLengthTga = TgaHeader(4, 2, 10, 15, true) + RawPacket({0x7c00, 0x03e0, 0x001f, 0x7fff})
                                     + RunPacket(4, 0);
    for (const auto& [file, full] : {std::pair{Bmp(4, 2, rgb), 255}, {png, 255}, {Dds(4, 2, rgb), 255}, {runLengthTga, 248}}) {
        ID3D11Resource* resource = nullptr;
        HRESULT result = E_FAIL;
        ASSERT_EQ(D3DX11CreateTextureFromMemory(device, file.data(), file.size(), nullptr, nullptr, &resource, &result), S_OK);
        EXPECT_EQ(result, S_OK);
        ID3D11Texture2D* texture = nullptr;
        ASSERT_EQ(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)), S_OK);
        D3D11_TEXTURE2D_DESC desc;
        texture->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 4u);
        EXPECT_EQ(desc.Height, 2u);
        EXPECT_EQ(desc.MipLevels, 3u);
        EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(desc.BindFlags, UINT(D3D11_BIND_SHADER_RESOURCE));
        std::vector<unsigned char> top = D3D11Test::ReadSubresource(texture, 0);
        ASSERT_EQ(top.size(), 32u);
        EXPECT_THAT(std::vector<unsigned char>(top.begin(), top.begin() + 8), ElementsAre(full, 0, 0, 255, 0, full, 0, 255));
        EXPECT_EQ(top[16], 0);
        // Level 1 (2x1) averages red, green and two blacks: (64, 64, 0) from 255.
        std::vector<unsigned char> level1 = D3D11Test::ReadSubresource(texture, 1);
        EXPECT_THAT(std::vector<unsigned char>(level1.begin(), level1.begin() + 4),
                    ElementsAre((full + 2) / 4, (full + 2) / 4, 0, 255));
        EXPECT_EQ(D3D11Test::ReadSubresource(texture, 2).size(), 4u);
        texture->Release();
        resource->Release();
    }
}

TEST_F(TextureLoaderTest, DataThatIsNoImageFails)
{
    const char garbage[] = "not an image at all";
    ID3D11Resource* resource = nullptr;
    HRESULT result = S_OK;
    EXPECT_EQ(D3DX11CreateTextureFromMemory(device, garbage, sizeof garbage, nullptr, nullptr, &resource, &result), E_FAIL);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(resource, nullptr);
    {
        D3DTest::ScopedFailure failure("D3DX11CreateTextureFromMemory");
        std::string file = Bmp(1, 1, {1, 2, 3});
        EXPECT_EQ(D3DX11CreateTextureFromMemory(device, file.data(), file.size(), nullptr, nullptr, &resource, nullptr), E_FAIL);
    }
    EXPECT_EQ(D3D11Test::LiveObjectCount(device), 1u);
}

// Headers are checked before any decoding: a format the layer loads, sizes
// from 1 to the largest texture side, at most 256 MiB to decode, and the data
// the header claims within the input. Each of these made DevIL allocate
// gigabytes, read past the data or hang, or passed for an image.
TEST_F(TextureLoaderTest, HeadersThatDoNotFitTheirDataAreRefusedBeforeDecoding)
{
    const std::vector<unsigned char> rgb(4 * 4 * 3, 77);
    const std::string bmp = Bmp(4, 4, rgb);
    struct Case {
        const char* what;
        std::string file;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"a 10-byte GIF of 16384 x 18944", std::string("GIF89a\0\x40\0\x4a", 10), "GIF images are not loaded"},
        {"a JPEG", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10), "JPEG images are not loaded"},
        {"bytes of no format", "not an image at all", "no BMP, PNG, TGA or DDS image"},
        {"a DDS of 7-bit texels", DdsHeader(64, 64, 0x40, nullptr, 7) + std::string(56, '\0'), "DDS pixel format is none"},
        {"a DDS of DXT5 with 11 levels in 56 bytes", DdsHeader(1024, 1024, 4, "DXT5", 0, 11) + std::string(56, '\0'),
         "its levels run past its end"},
        {"a DDS with more levels than its size has", DdsHeader(4, 4, 4, "DXT1", 0, 20) + std::string(64, '\0'),
         "claims 20 mip levels"},
        {"a DDS of an unknown compression", DdsHeader(4, 4, 4, "ATI2", 0) + std::string(16, '\0'), "ATI2 is not loaded"},
        {"a DDS cube map", DdsHeader(4, 4, 0x41, nullptr, 32, 0, 0xfe00) + std::string(384, '\0'), "cube map"},
        {"a DDS header cut short", DdsHeader(4, 4, 0x41, nullptr, 32).substr(0, 100), "no room for its 124-byte header"},
        {"a PNG wider than a texture may be", PngHeader(30000, 16, 100), "larger than the largest texture side, 16384"},
        {"a PNG of no texels", PngHeader(0, 16, 100), "has no texels (0 x 16)"},
        {"a PNG of 16000 x 16000", PngHeader(16000, 16000, 100), "would take more than 256 MiB"},
        {"a PNG of 8000 x 8000 from 100 bytes", PngHeader(8000, 8000, 100), "too little compressed data"},
        {"a PNG without its end", PngHeader(4, 4, 60, false), "ends before its IEND chunk"},
        {"a PNG whose chunk runs past the end", PngHeader(4, 4, 60).substr(0, 70), "a chunk runs past its end"},
        {"a BMP cut short", bmp.substr(0, bmp.size() - 1), "its pixels run past its end"},
        {"a BMP of no width", Bmp(0, 4, {}), "has no texels (0 x 4)"},
        {"a TGA cut short", TgaHeader(4, 4, 2) + std::string(63, '\0'), "its pixels run past its end"},
        {"a run-length TGA of 4096 x 4096 in 20 bytes", TgaHeader(4096, 4096, 10) + std::string(20, '\0'),
         "its run-length pixels end after 4 of 16777216 texels"},
        // A short run-length stream of 15- or 16-bit texels had the loader
        // copy the image's size from DevIL's smaller converted buffer; of
        // other depths it left heap bytes in the texture.
        {"a run-length TGA of 8 x 8 15-bit texels in 21 bytes",
         std::string("\x00\x00\x0a\xff\xff\x60\xa0\x00\x00\x03\x78\x00\x08\x00\x08\x00\x0f\x00"
                     "\x87\xff\xff", 21),
         "its run-length pixels end after 8 of 64 texels"},
        {"a run-length TGA of 64 x 64 16-bit texels in 95 bytes",
         TgaHeader(64, 64, 10, 16) + RunPacket(128, 0x1234) + RawPacket(std::vector<std::uint16_t>(35, 0x4321))
             + RunPacket(100, 7),
         "its run-length pixels end after 263 of 4096 texels"},
        {"a run-length TGA of 32-bit texels whose raw packet is cut", TgaHeader(4, 4, 10) + std::string("\x0f", 1)
                                                                          + std::string(60, '\x40'),
         "a run-length packet runs past its end"},
        // DevIL reads the top level as long as a set linear-size flag says.
        {"a DDS whose linear size is 2 GiB", WithLinearSize(DdsHeader(4, 4, 4, "DXT1", 0) + std::string(8, '\0'), 0x80000000u),
         "its linear size or pitch, 2147483648 bytes, runs past its end"},
        {"a DDS whose linear size is 4 GiB", WithLinearSize(Dds(4, 4, rgb), 0xffffffffu), "4294967295 bytes, runs past"},
        {"a DDS whose linear size is less than its top level",
         WithLinearSize(DdsHeader(64, 64, 4, "DXT1", 0) + std::string(2048, '\0'), 1),
         "linear size, 1 bytes, is less than its top level's 2048"},
        // With a pitch but no linear size, DevIL sizes the top level from the
        // bits a texel, compressed or not: 4 GB, or an empty block it decoded from.
        {"a 160-byte DXT1 DDS of a pitch and 0x3FFFFFF8 bits a texel",
         WithPitch(DdsHeader(8, 8, 4, "DXT1", 0x3ffffff8u), 16) + std::string(32, '\0'),
         "its pitch and 1073741816 bits a texel make its top level 8589934528 bytes"},
        {"a DXT1 DDS of a pitch and 0 bits a texel", WithPitch(DdsHeader(8, 8, 4, "DXT1", 0), 16) + std::string(32, '\0'),
         "pitch and 0 bits a texel make its top level 0 bytes, less than its 32"},
        // DevIL allocated the palette the colours-used field claims: 4 GB.
        {"a 1,090-byte 8-bit BMP of 0xFFFFFFF0 colours",
         PaletteBmp(4, 3, 0xfffffff0u, std::string(1024, '\0'), std::string(12, '\0')),
         "its palette of 4294967280 colours runs past its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3DTest::ClearDebugMessages();
        ID3D11Resource* resource = nullptr;
        HRESULT result = S_OK;
        EXPECT_EQ(D3DX11CreateTextureFromMemory(device, c.file.data(), c.file.size(), nullptr, nullptr, &resource, &result),
                  E_FAIL);
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(resource, nullptr);
        const std::vector<D3DTest::DebugMessage> messages = D3DTest::DebugMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_THAT(messages[0].text, StartsWith("D3DX11CreateTextureFromMemory: "));
        EXPECT_THAT(messages[0].text, HasSubstr(c.refusal));
    }
    EXPECT_EQ(D3D11Test::LiveObjectCount(device), 1u);

    // The largest side follows the feature level.
    Recreate(D3D11Test::DeviceOptions{D3D_FEATURE_LEVEL_10_0});
    const std::string wide = PngHeader(10000, 1, 100);
    ID3D11Resource* resource = nullptr;
    EXPECT_EQ(D3DX11CreateTextureFromMemory(device, wide.data(), wide.size(), nullptr, nullptr, &resource, nullptr), E_FAIL);
    EXPECT_TRUE(D3DTest::DebugMessagesContain("larger than the largest texture side, 8192"));
}

// DevIL looked colour-mapped pixels up in their palette unchecked: indices
// past the map read past it, and the texture took those bytes. Whatever the
// format or encoding, such an image is refused; one within its map loads.
TEST_F(TextureLoaderTest, ColourMappedImagesLoadOnlyWithIndicesWithinTheirPalette)
{
    // Colours (30, 20, 10) and (60, 50, 40) as each format stores them.
    const std::string tgaMap = "\x0a\x14\x1e\x28\x32\x3c";
    const std::string bmpPalette("\x0a\x14\x1e\0\x28\x32\x3c\0", 8);
    const std::string pngPalette = "\x1e\x14\x0a\x3c\x32\x28";
    struct Case {
        const char* what;
        std::string file;
        const char* refusal;  // null: loads as colours 1, 0
    };
    const std::vector<Case> cases = {
        {"the 32-byte TGA of a 2-colour map and indices 255", PaletteTga(4, 2, tgaMap, std::string(8, '\xff')),
         "the image's pixels name colour 255 of a palette of 2"},
        {"a run-length TGA of index 2", PaletteTga(4, 2, tgaMap, "\x87\x02", 9), "colour 2 of a palette of 2"},
        {"the 78-byte BMP of 2 colours and pixels of 255", PaletteBmp(4, 4, 2, bmpPalette, std::string(16, '\xff')),
         "colour 255 of a palette of 2"},
        {"a run-length BMP of index 9", PaletteBmp(2, 1, 2, bmpPalette, std::string("\x01\x01\x01\x09\0\x01", 6), 1),
         "colour 9 of a palette of 2"},
        {"a PNG of 2 colours and index 255", PalettePng(2, pngPalette, {"\x01\xff"}), "colour 255 of a palette of 2"},
        {"a TGA within its map", PaletteTga(2, 1, tgaMap, std::string("\x01\0", 2)), nullptr},
        {"a run-length TGA within its map", PaletteTga(2, 1, tgaMap, std::string("\x01\x01\0", 3), 9), nullptr},
        // The row's padding is no pixel.
        {"a BMP within its palette", PaletteBmp(2, 1, 2, bmpPalette, std::string("\x01\0\xff\xff", 4)), nullptr},
        {"a run-length BMP within its palette", PaletteBmp(2, 1, 2, bmpPalette, std::string("\x01\x01\x01\0\0\x01", 6), 1),
         nullptr},
        {"a PNG within its palette", PalettePng(2, pngPalette, {std::string("\x01\0", 2)}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3DTest::ClearDebugMessages();
        ID3D11Resource* resource = nullptr;
        const HRESULT result = D3DX11CreateTextureFromMemory(device, c.file.data(), c.file.size(), nullptr, nullptr, &resource,
                                                             nullptr);
        if (c.refusal) {
            EXPECT_EQ(result, E_FAIL);
            EXPECT_EQ(resource, nullptr);
            EXPECT_TRUE(D3DTest::DebugMessagesContain(c.refusal));
            continue;
        }
        ASSERT_EQ(result, S_OK);
        ID3D11Texture2D* texture = nullptr;
        ASSERT_EQ(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)), S_OK);
        const std::vector<unsigned char> top = D3D11Test::ReadSubresource(texture, 0);
        EXPECT_THAT(top, ElementsAre(60, 50, 40, 255, 30, 20, 10, 255));
        texture->Release();
        resource->Release();
    }
    EXPECT_EQ(D3D11Test::LiveObjectCount(device), 1u);
}

// A PNG whose compressed rows are damaged stops libpng inside DevIL, which
// then lost a block of 32 bytes or more; the sanitizer run's leak check holds
// the loader to freeing it.
TEST_F(TextureLoaderTest, DamagedPngFailsWithoutLeaking)
{
    std::vector<unsigned char> grey(16);
    for (int i = 0; i < 16; ++i) grey[i] = static_cast<unsigned char>(i * 16);
    std::string png;
    stbi_write_png_to_func(AppendBytes, &png, 4, 4, 1, grey.data(), 4);
    const std::size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string damaged = png;
    damaged[idat + 10] = static_cast<char>(damaged[idat + 10] ^ 0x5a);
    ID3D11Resource* resource = nullptr;
    EXPECT_EQ(D3DX11CreateTextureFromMemory(device, damaged.data(), damaged.size(), nullptr, nullptr, &resource, nullptr),
              E_FAIL);
    EXPECT_EQ(resource, nullptr);
    EXPECT_TRUE(D3DTest::DebugMessagesContain("DevIL could not decode the image"));
    // What DevIL kept for itself is still there for the next image.
    ASSERT_EQ(D3DX11CreateTextureFromMemory(device, png.data(), png.size(), nullptr, nullptr, &resource, nullptr), S_OK);
    resource->Release();
}
