// Textures from image files in memory: the image's size and format, a full
// box-filtered mip chain, and the pool and usage asked for.
#include "support/HeadlessDevice9.h"

using D3D9TextureLoaderTest = HeadlessDevice9;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// An uncompressed TGA, top row first, of BGR(A) pixels.
std::string Tga(int width, int height, int channels, const std::vector<unsigned char>& bgra)
{
    std::string bytes(18, '\0');
    bytes[2] = channels == 1 ? 3 : 2;
    bytes[12] = static_cast<char>(width);
    bytes[14] = static_cast<char>(height);
    bytes[16] = static_cast<char>(channels * 8);
    bytes[17] = 0x20;  // top-left origin
    bytes.append(bgra.begin(), bgra.end());
    return bytes;
}

// The loader with sizes, levels and format from the file, managed.
HRESULT LoadManaged(IDirect3DDevice9* device, const std::string& file, IDirect3DTexture9** texture)
{
    return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                                               D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                               D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

} // namespace

TEST_F(D3D9TextureLoaderTest, ImagesKeepTheirSizeAndFormatWithABoxFilteredChain)
{
    // 2 x 2 with alpha: blue, green / red, white, alpha 0, 64, 128, 255.
    const std::string rgba = Tga(2, 2, 4, {255, 0, 0, 0, 0, 255, 0, 64, 0, 0, 255, 128, 255, 255, 255, 255});
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, rgba.data(), static_cast<UINT>(rgba.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    const std::vector<unsigned char> top = D3D9Test::ReadLevel(texture, 0);
    EXPECT_THAT(std::vector<unsigned char>(top.begin() + 4, top.begin() + 8), ElementsAre(0, 255, 0, 64));
    // The mean of the four, rounded: B (255 + 255) / 4, G (255 + 255) / 4, R (255 + 255) / 4, A 447 / 4.
    EXPECT_THAT(D3D9Test::ReadLevel(texture, 1), ElementsAre(128, 128, 128, 112));
    texture->Release();

    const std::string grey = Tga(4, 4, 1, std::vector<unsigned char>(16, 200));
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, grey.data(), static_cast<UINT>(grey.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, D3DUSAGE_DYNAMIC, D3DFMT_UNKNOWN,
                                                  D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK);
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_L8);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC));
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_THAT(D3D9Test::ReadLevel(texture, 2), ElementsAre(200));
    texture->Release();
}

TEST_F(D3D9TextureLoaderTest, DataThatIsNoImageFailsAndResizingIsNotOffered)
{
    const std::string garbage = "not an image at all";
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(LoadManaged(device, garbage, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    const std::string image = Tga(2, 2, 3, std::vector<unsigned char>(12, 9));
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, image.data(), static_cast<UINT>(image.size()), 4, 4,
                                                  D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("resizing the image is not offered")));
}

// The header is checked against the data and the adapter's largest texture
// side before decoding, the palette indices before they are looked up (the
// cases of every format are the Direct3D 11 layer's).
TEST_F(D3D9TextureLoaderTest, HeadersThatDoNotFitTheirDataOrTheAdapterAreRefused)
{
    const std::string shortTga = Tga(4, 4, 4, std::vector<unsigned char>(63, 1));
    std::string wideTga = Tga(1, 1, 4, std::vector<unsigned char>(4, 1));
    wideTga[13] = 0x40;  // 16385 texels wide, beyond the adapter's 8192
    wideTga[12] = 1;
    // A run-length stream of 15-bit texels that ends early: its decoded copy is shorter than the image.
    const std::string shortRuns("\x00\x00\x0a\xff\xff\x60\xa0\x00\x00\x03\x78\x00\x08\x00\x08\x00\x0f\x00"
                                "\x87\xff\xff", 21);
    // A 4 x 2 TGA of a 2-colour map whose indices are 255: DevIL read past its palette.
    const std::string pastMap("\x00\x01\x01\x00\x00\x02\x00\x18\x00\x00\x00\x00\x04\x00\x02\x00\x08\x20"
                              "\x0a\x14\x1e\x28\x32\x3c\xff\xff\xff\xff\xff\xff\xff\xff", 32);
    // A 4 x 3 BMP of 8 bits whose colours-used field is 0xFFFFFFF0: DevIL allocated 4 GB for its palette.
    std::string manyColours("BM\x42\x04\0\0\0\0\0\0\x36\x04\0\0\x28\0\0\0\x04\0\0\0\x03\0\0\0\x01\0\x08\0", 30);
    manyColours += std::string(16, '\0') + "\xf0\xff\xff\xff" + std::string(4 + 1024 + 12, '\0');
    for (const auto& [file, refusal] : {std::pair{shortTga, "its pixels run past its end"},
                                        std::pair{wideTga, "larger than the largest texture side, 8192"},
                                        std::pair{shortRuns, "its run-length pixels end after 8 of 64 texels"},
                                        std::pair{pastMap, "the image's pixels name colour 255 of a palette of 2"},
                                        std::pair{manyColours, "its palette of 4294967280 colours runs past its end"}}) {
        D3DTest::ClearDebugMessages();
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(LoadManaged(device, file, &texture), D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);
        const std::vector<D3DTest::DebugMessage> messages = D3DTest::DebugMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_THAT(messages[0].text, ::testing::StartsWith("D3DXCreateTextureFromFileInMemoryEx: "));
        EXPECT_THAT(messages[0].text, HasSubstr(refusal));
    }
}
