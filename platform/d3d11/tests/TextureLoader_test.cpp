#include "support/HeadlessDevice.h"

#include <HalvaneD3D11/d3dx11tex.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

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

} // namespace

using TextureLoaderTest = HeadlessDevice;

TEST_F(TextureLoaderTest, ImagesBecomeTopRowFirstTexturesWithFullMipChains)
{
    // 4x2: top row red, green, blue, white; bottom row black.
    std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string png;
    stbi_write_png_to_func(AppendBytes, &png, 4, 2, 3, rgb.data(), 12);
    for (const std::string& file : {Bmp(4, 2, rgb), png, Dds(4, 2, rgb)}) {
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
        EXPECT_THAT(std::vector<unsigned char>(top.begin(), top.begin() + 8), ElementsAre(255, 0, 0, 255, 0, 255, 0, 255));
        EXPECT_EQ(top[16], 0);
        // Level 1 (2x1) averages red, green and two blacks: (64, 64, 0).
        std::vector<unsigned char> level1 = D3D11Test::ReadSubresource(texture, 1);
        EXPECT_THAT(std::vector<unsigned char>(level1.begin(), level1.begin() + 4), ElementsAre(64, 64, 0, 255));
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
