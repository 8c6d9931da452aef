// Resources in memory: lock rules of buffers, textures and surfaces, padded
// row pitch and unwritten memory, automatic sub-levels with a real filter,
// render-target read-back, and surfaces keeping their texture alive.
#include "support/HeadlessDevice9.h"

using D3D9ResourcesTest = HeadlessDevice9;
using ::testing::HasSubstr;

// Resources are created on the headless device, written through locks or WriteLevel, and read back
// to check both the contents and the refusals. The harness reads return rows without padding,
// whereas a lock exposes the padded pitch, so code that writes through a lock has to step by
// Pitch. Refused calls are matched against the errors that TakeErrors hands over. References are
// released by hand, and one test depends on the order of those releases.
TEST_F(D3D9ResourcesTest, BufferLocksFollowTheRules)
{
    struct Case {
        const char* name;
        DWORD usage;
        UINT offset;
        UINT size;
        DWORD flags;
        const char* error;
    };
    // An offset and size of 0 ask for the whole buffer, so the first two cases fail on usage and
    // flags alone. The third asks for bytes 32 to 96 of a buffer of 64.
    const Case cases[] = {
        {"discard of a static buffer", 0, 0, 0, D3DLOCK_DISCARD, "need a resource made with D3DUSAGE_DYNAMIC"},
        {"read of a write-only buffer", D3DUSAGE_WRITEONLY, 0, 0, D3DLOCK_READONLY, "cannot be locked for reading"},
        {"range past the end", 0, 32, 64, 0, "exceed the buffer's 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(64, c.usage, 0, D3DPOOL_SYSTEMMEM, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(c.offset, c.size, &data, c.flags), D3DERR_INVALIDCALL);
        // The pointer starts as null and must still be null, so a failed lock hands out no memory.
        EXPECT_EQ(data, nullptr);
        EXPECT_THAT(TakeErrors(), ::testing::ElementsAre(HasSubstr(c.error)));
        buffer->Release();
    }

    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(64, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    void* data = nullptr;
    // Bytes 16 to 24 are locked, which is where floats 4 and 5 of the buffer lie; the two values
    // are looked for there below.
    ASSERT_EQ(buffer->Lock(16, 8, &data, D3DLOCK_DISCARD), D3D_OK);
    const float values[2] = {1.5f, -2.0f};
    std::memcpy(data, values, sizeof values);
    void* again = nullptr;
    // A second lock is refused while the first is open and does not count as a lock: one Unlock
    // closes the buffer, and the next one is an error.
    EXPECT_EQ(buffer->Lock(0, 0, &again, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ::testing::ElementsAre(HasSubstr("already locked"), HasSubstr("not locked")));
    const std::vector<float> stored = D3D9Test::ReadAs<float>(buffer);
    EXPECT_EQ(stored[4], 1.5f);
    EXPECT_EQ(stored[5], -2.0f);
    const std::vector<unsigned char> bytes = D3D9Test::ReadBuffer(buffer);
    // Byte 0 lies outside the locked range, so it still holds the fill pattern that makes
    // unwritten memory recognisable.
    EXPECT_EQ(bytes[0], 0xCD) << "bytes nobody wrote";
    buffer->Release();
}

TEST_F(D3D9ResourcesTest, TextureLocksNeedAManagedPoolOrDynamicUsageAndKeepThePitch)
{
    IDirect3DTexture9* renderTarget = MakeTexture(8, 8, D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(renderTarget->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ::testing::ElementsAre(HasSubstr("without D3DUSAGE_DYNAMIC and cannot be locked")));
    renderTarget->Release();

    for (const auto& [usage, pool] : {std::pair<DWORD, D3DPOOL>{0, D3DPOOL_MANAGED}, {D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT}}) {
        IDirect3DTexture9* texture = MakeTexture(3, 2, D3DFMT_A32B32G32R32F, usage, pool);
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // A row is 3 * 16 = 48 bytes, already a multiple of 16, and 64 more give a pitch of 112.
        // Code that assumed tight rows would write the second row in the wrong place.
        EXPECT_EQ(locked.Pitch, 48 + 64) << "3 texels of 16 bytes, rounded to 16, plus the padding";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const float texel[4] = {static_cast<float>(x), static_cast<float>(y), 0.5f, 1.0f};
                // The row offset uses the pitch and the column offset the texel size, so texel (2,
                // 1) goes to byte 112 + 32 = 144.
                std::memcpy(static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch + x * 16, texel, 16);
            }
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        const std::vector<float> tight = D3D9Test::ReadLevelAs<float>(texture);
        // 3 x 2 texels of four floats make 24 values, so the padding has been left out.
        ASSERT_EQ(tight.size(), 24u);
        // Texel 5 is y * 3 + x with x = 2 and y = 1, and its first two channels hold exactly those
        // coordinates.
        EXPECT_EQ(tight[4 * 5 + 0], 2.0f);
        EXPECT_EQ(tight[4 * 5 + 1], 1.0f);
        texture->Release();
    }
}

TEST_F(D3D9ResourcesTest, AutomaticSubLevelsAreBoxFilteredOnRequest)
{
    // A level count of 0 asks for the full chain: 4 x 2, 2 x 1 and 1 x 1. That makes three stored
    // levels, of which GetLevelCount reports one.
    IDirect3DTexture9* texture = MakeTexture(4, 2, D3DFMT_A32B32G32R32F, D3DUSAGE_AUTOGENMIPMAP, D3DPOOL_MANAGED, 0);
    EXPECT_EQ(texture->GetLevelCount(), 1u) << "sub-levels are the device's";
    EXPECT_EQ(D3D9Test::StoredLevels(texture), 3u);
    std::vector<float> top(4 * 2 * 4);
    for (int i = 0; i < 8; ++i) top[static_cast<std::size_t>(i) * 4] = static_cast<float>(i);  // x runs 0..3 then 4..7
    D3D9Test::WriteLevel(texture, 0, top.data());
    ASSERT_EQ(texture->SetAutoGenFilterType(D3DTEXF_LINEAR), D3D_OK);
    texture->GenerateMipSubLevels();
    const std::vector<float> half = D3D9Test::ReadLevelAs<float>(texture, 1);
    ASSERT_EQ(half.size(), 8u);
    // The first texel of level 1 averages the left 2 x 2 block, 10 / 4 = 2.5. The second starts at
    // float 4 and averages the right block, 18 / 4 = 4.5.
    EXPECT_FLOAT_EQ(half[0], (0 + 1 + 4 + 5) / 4.0f);
    EXPECT_FLOAT_EQ(half[4], (2 + 3 + 6 + 7) / 4.0f);
    // The last level averages the two texels above it, (2.5 + 4.5) / 2 = 3.5.
    EXPECT_FLOAT_EQ(D3D9Test::ReadLevelAs<float>(texture, 2)[0], 3.5f);
    EXPECT_EQ(texture->SetAutoGenFilterType(D3DTEXF_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeErrors().size(), 1u);
    texture->Release();
}

TEST_F(D3D9ResourcesTest, RenderTargetsAreReadThroughASystemMemorySurface)
{
    IDirect3DTexture9* target = MakeTexture(4, 4, D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    std::vector<float> heights(16);
    for (int i = 0; i < 16; ++i) heights[static_cast<std::size_t>(i)] = i * 0.25f;
    D3D9Test::WriteLevel(target, 0, heights.data());
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_R32F, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    float value = 0;
    // This addresses row 2, column 3, with 4 bytes to a texel. It is texel 2 * 4 + 3 = 11 of the
    // source, so the value is 2.75.
    std::memcpy(&value, static_cast<unsigned char*>(locked.pBits) + 2 * locked.Pitch + 3 * 4, 4);
    EXPECT_EQ(value, 11 * 0.25f);
    copy->UnlockRect();
    IDirect3DSurface9* wrongSize = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, D3DFMT_R32F, D3DPOOL_SYSTEMMEM, &wrongSize, nullptr), D3D_OK);
    // The destination is 2 x 2 while the target is 4 x 4; the copy is refused, not scaled or
    // cropped.
    EXPECT_EQ(device->GetRenderTargetData(surface, wrongSize), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeErrors().size(), 1u);
    wrongSize->Release();
    copy->Release();

    // The surface keeps its texture alive and names it as its container.
    target->Release();
    EXPECT_FALSE(D3D9Test::IsReleased(target));
    IDirect3DTexture9* container = nullptr;
    ASSERT_EQ(surface->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
    EXPECT_EQ(container, target);
    // GetContainer added a reference, so it has to be given back. Otherwise the texture would
    // outlive the surface and the last check would fail.
    container->Release();
    surface->Release();
    EXPECT_TRUE(D3D9Test::IsReleased(target));
}

TEST_F(D3D9ResourcesTest, DeclarationsAreChecked)
{
    // The two elements do not overlap, at offsets 0 and 8, but both are position with usage index
    // 0, and that pair must be unique.
    std::vector<D3DVERTEXELEMENT9> repeated = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                               {0, 8, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                               D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    EXPECT_EQ(device->CreateVertexDeclaration(repeated.data(), &declaration), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ::testing::ElementsAre(HasSubstr("repeats a usage")));
    declaration = MakeDeclaration({{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                   {0, 16, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_NORMAL, 0}});
    UINT count = 0;
    // With a null array the call just reports how many elements there are, so a caller can size
    // its buffer first.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    // Two elements were passed in; the third is the end marker, which is included in the count.
    EXPECT_EQ(count, 3u);
    declaration->Release();
}
