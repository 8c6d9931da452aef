/*
 * Checks the resource calls of a headless Direct3D 11 device: mapping, copying, mip generation and
 * clearing. The tests make small buffers and textures, run the call on the context and read the
 * memory back to compare it with numbers worked out by hand. Calls that break a rule are expected
 * to leave a message, which TakeErrors fetches and removes, so it must be called after each
 * expected failure and before the next one. The tests release what they create.
 */
#include "support/HeadlessDevice.h"

#include <cstring>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ResourceTest = HeadlessDevice;

TEST_F(ResourceTest, MapFollowsUsageAndAccessRules)
{
    ID3D11Buffer* dynamic = MakeBuffer(64, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE);
    ID3D11Buffer* constants = MakeBuffer(64, D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE);
    // Made without usage or access arguments, so it gets DEFAULT usage, which the table below
    // expects to be refused.
    ID3D11Buffer* fixed = MakeBuffer(64, D3D11_BIND_VERTEX_BUFFER);
    ID3D11Buffer* readable = MakeBuffer(64, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ);
    ID3D11Buffer* writable = MakeBuffer(64, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE);
    // A null error means that the map must succeed; otherwise it is a part of the one message
    // expected.
    struct Case {
        ID3D11Buffer* buffer;
        D3D11_MAP type;
        const char* error;
    };
    // The same map type can pass or fail with the buffer: NO_OVERWRITE works on the dynamic vertex
    // buffer but not on the constant buffer, and DISCARD works on dynamic but not on staging
    // buffers.
    const Case cases[] = {
        {dynamic, D3D11_MAP_WRITE_DISCARD, nullptr},
        {dynamic, D3D11_MAP_WRITE_NO_OVERWRITE, nullptr},
        {dynamic, D3D11_MAP_WRITE, "map only with D3D11_MAP_WRITE_DISCARD"},
        {constants, D3D11_MAP_WRITE_NO_OVERWRITE, "is for dynamic vertex and index buffers"},
        {fixed, D3D11_MAP_WRITE_DISCARD, "DEFAULT or IMMUTABLE usage cannot be mapped"},
        {readable, D3D11_MAP_READ, nullptr},
        {readable, D3D11_MAP_WRITE, "no CPU write access"},
        {writable, D3D11_MAP_WRITE, nullptr},
        {writable, D3D11_MAP_READ, "no CPU read access"},
        {writable, D3D11_MAP_WRITE_DISCARD, "STAGING resources map with READ, WRITE or READ_WRITE"},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so that the null pData expected after a refusal is not left over
        // from an earlier map.
        D3D11_MAPPED_SUBRESOURCE mapped{};
        HRESULT result = context->Map(c.buffer, 0, c.type, 0, &mapped);
        std::vector<std::string> errors = TakeErrors();
        if (!c.error) {
            EXPECT_EQ(result, S_OK);
            EXPECT_NE(mapped.pData, nullptr);
            // A buffer is a single row, so its pitch is its whole size of 64 bytes.
            EXPECT_EQ(mapped.RowPitch, 64u);
            // Needed because later cases map the same buffer again, and a second map of a mapped
            // buffer is refused.
            context->Unmap(c.buffer, 0);
        } else {
            EXPECT_EQ(result, E_INVALIDARG) << c.error;
            EXPECT_EQ(mapped.pData, nullptr);
            EXPECT_THAT(errors, ElementsAre(HasSubstr(c.error)));
        }
    }
    // Maps and unmaps must pair up.
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_EQ(context->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    EXPECT_EQ(context->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
    // The first Unmap ends the one successful map; the second has nothing left to end and is
    // reported.
    context->Unmap(dynamic, 0);
    context->Unmap(dynamic, 0);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("is already mapped"), HasSubstr("is not mapped")));

    // A deferred context only discards.
    ID3D11DeviceContext* deferred = nullptr;
    device->CreateDeferredContext(0, &deferred);
    // The immediate context accepted this very buffer and map type in the table above, so the
    // refusal comes from the deferred context.
    EXPECT_EQ(deferred->Map(readable, 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("a deferred context maps only with")));
    EXPECT_EQ(deferred->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    deferred->Unmap(dynamic, 0);
    deferred->Release();
    for (IUnknown* object : std::initializer_list<IUnknown*>{dynamic, constants, fixed, readable, writable}) object->Release();
}

TEST_F(ResourceTest, TextureRowsLieAtTheirPitchAndDiscardLosesTheOldContents)
{
    ID3D11Texture2D* texture = MakeTexture(5, 3, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE, D3D11_USAGE_DYNAMIC,
                                           D3D11_CPU_ACCESS_WRITE);
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_EQ(context->Map(texture, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    // Five texels of 16 bytes make 80, and this device pads a row by 64 to 144. Code that takes
    // the width for the pitch therefore goes wrong visibly.
    EXPECT_EQ(mapped.RowPitch, 80u + 64u);
    EXPECT_EQ(mapped.DepthPitch, 3u * 144u);
    for (UINT row = 0; row < 3; ++row) {
        // Each row is found through RowPitch. Row 2 starts at byte 288, not at 160.
        float* texels = reinterpret_cast<float*>(static_cast<unsigned char*>(mapped.pData) + row * mapped.RowPitch);
        for (UINT i = 0; i < 5 * 4; ++i) texels[i] = static_cast<float>(row * 100 + i);
    }
    context->Unmap(texture, 0);
    // ReadAs leaves the padding out: 5 * 3 texels of 4 floats give 60. Index 59 is row 2, i = 19,
    // so 2 * 100 + 19 = 219.
    std::vector<float> texels = D3D11Test::ReadAs<float>(texture);
    ASSERT_EQ(texels.size(), 60u);
    EXPECT_EQ(texels[20], 100.0f);  // row 1 starts at its pitch, not after row 0's texels
    EXPECT_EQ(texels[59], 219.0f);

    // Mapped and unmapped without a write: the old texels must be gone, and each byte looked at
    // holds the fill value 0xCD.
    ASSERT_EQ(context->Map(texture, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    context->Unmap(texture, 0);
    std::vector<unsigned char> bytes = D3D11Test::ReadSubresource(texture);
    EXPECT_EQ(bytes[0], 0xCD);
    EXPECT_EQ(bytes.back(), 0xCD);
    // Reading back through the test helpers adds no command, so only the two map and unmap pairs
    // are listed.
    EXPECT_THAT(D3D11Test::CommandNames(context), ElementsAre("Map", "Unmap", "Map", "Unmap"));
    texture->Release();
}

TEST_F(ResourceTest, CopiesMoveWholeResourcesAndRegions)
{
    const float source[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    D3D11_TEXTURE2D_DESC desc{4, 4, 1, 1, DXGI_FORMAT_R32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // The source pitch is 16 bytes, four floats to a row, without padding.
    D3D11_SUBRESOURCE_DATA initial{source, 16, 0};
    ID3D11Texture2D* texture = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&desc, &initial, &texture), S_OK);
    desc.Usage = D3D11_USAGE_STAGING;
    // The description is reused for the staging copy, and a staging resource may have no bind
    // flags.
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);

    context->CopyResource(staging, texture);
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_EQ(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    const float* row2 = reinterpret_cast<const float*>(static_cast<const unsigned char*>(mapped.pData) + 2 * mapped.RowPitch);
    // Row 2, column 3 of the counting pattern: 2 * 4 + 3 = 11.
    EXPECT_EQ(row2[3], 11.0f);
    // A mapped resource cannot be copied.
    context->CopyResource(staging, texture);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("a resource is mapped")));
    // Ends the map so that the staging texture can be used again and released unmapped.
    context->Unmap(staging, 0);

    ID3D11Texture2D* small = MakeTexture(2, 2, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    context->CopyResource(small, texture);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("differ in kind, size or subresources")));
    // Left, top and front come first, then right, bottom and back, which are exclusive. This box
    // covers columns 1 and 2 of rows 2 and 3, hence 9, 10, 13 and 14.
    D3D11_BOX box{1, 2, 0, 3, 4, 1};
    context->CopySubresourceRegion(small, 0, 0, 0, 0, texture, 0, &box);
    EXPECT_EQ(D3D11Test::ReadAs<float>(small), (std::vector<float>{9, 10, 13, 14}));
    // The same 2x2 region placed at (1, 1) would reach column 2 and row 2 of a texture that ends
    // at 1.
    context->CopySubresourceRegion(small, 0, 1, 1, 0, texture, 0, &box);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("lies outside the destination")));

    // Buffers copy bytes: a ring's first vertices land at a vertex offset.
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ID3D11Buffer* from = MakeBuffer(8, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE);
    ASSERT_EQ(context->Map(from, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    std::memcpy(mapped.pData, bytes, 8);
    context->Unmap(from, 0);
    ID3D11Buffer* to = MakeBuffer(16, D3D11_BIND_VERTEX_BUFFER);
    // For a buffer the box counts bytes along x, and the other two axes must span exactly one:
    // bytes 0 to 3 go to bytes 12 to 15.
    D3D11_BOX first{0, 0, 0, 4, 1, 1};
    context->CopySubresourceRegion(to, 0, 12, 0, 0, from, 0, &first);
    std::vector<unsigned char> copied = D3D11Test::ReadSubresource(to);
    EXPECT_EQ(copied[12], 1);
    EXPECT_EQ(copied[15], 4);
    EXPECT_EQ(copied[11], 0xCD);  // never written
    for (IUnknown* object : std::initializer_list<IUnknown*>{texture, staging, small, from, to}) object->Release();
}

TEST_F(ResourceTest, GenerateMipsAveragesEachLevelFromTheOneAbove)
{
    ID3D11Texture2D* texture = MakeTexture(4, 2, DXGI_FORMAT_R32G32B32A32_FLOAT,
                                           D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET, D3D11_USAGE_DEFAULT, 0, 0,
                                           D3D11_RESOURCE_MISC_GENERATE_MIPS);
    std::vector<float> level0(4 * 2 * 4);
    // Texel t, component c holds 10t + c, so an average tells both which texels went in and which
    // component it belongs to.
    for (std::size_t texel = 0; texel < 8; ++texel)
        for (std::size_t c = 0; c < 4; ++c) level0[texel * 4 + c] = static_cast<float>(texel * 10 + c);
    D3D11Test::WriteSubresource(texture, 0, level0.data());
    ID3D11ShaderResourceView* view = nullptr;
    device->CreateShaderResourceView(texture, nullptr, &view);
    context->GenerateMips(view);
    // Level 1 (2x1): texels (0,1,4,5) and (2,3,6,7) averaged; level 2 (1x1) the mean of those.
    std::vector<float> level1 = D3D11Test::ReadAs<float>(texture, 1);
    ASSERT_EQ(level1.size(), 8u);
    // (0 + 10 + 40 + 50) / 4 = 25 for the left texel and (20 + 30 + 60 + 70) / 4 = 45 for the
    // right. Index 7 is the right texel's fourth component, 45 + 3.
    EXPECT_FLOAT_EQ(level1[0], 25.0f);
    EXPECT_FLOAT_EQ(level1[4], 45.0f);
    EXPECT_FLOAT_EQ(level1[7], 48.0f);
    // The mean of 25 and 45.
    EXPECT_FLOAT_EQ(D3D11Test::ReadAs<float>(texture, 2)[0], 35.0f);

    // Without the flag there is nothing to generate.
    ID3D11Texture2D* plain = MakeTexture(4, 4, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_SHADER_RESOURCE, D3D11_USAGE_DEFAULT, 0, 0);
    ID3D11ShaderResourceView* plainView = nullptr;
    device->CreateShaderResourceView(plain, nullptr, &plainView);
    // GenerateMips returns nothing, so the refusal can be seen only in the error list.
    context->GenerateMips(plainView);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("D3D11_RESOURCE_MISC_GENERATE_MIPS")));
    for (IUnknown* object : std::initializer_list<IUnknown*>{texture, view, plain, plainView}) object->Release();
}

TEST_F(ResourceTest, ClearsWriteTheTargetsFormat)
{
    ID3D11Texture2D* depthTexture = MakeTexture(3, 2, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    ID3D11RenderTargetView* target = nullptr;
    device->CreateRenderTargetView(depthTexture, nullptr, &target);
    const FLOAT ones[4] = {1, 1, 1, 1};
    context->ClearRenderTargetView(target, ones);
    // The format has one channel, so of the four clear values only the first is stored, once for
    // each of the 3 * 2 texels.
    EXPECT_EQ(D3D11Test::ReadAs<float>(depthTexture), std::vector<float>(6, 1.0f));

    ID3D11Texture2D* colour = MakeTexture(2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    ID3D11RenderTargetView* colourTarget = nullptr;
    device->CreateRenderTargetView(colour, nullptr, &colourTarget);
    // Covers rounding and clamping: 0.5 * 255 = 127.5 becomes 128, and 1.5 is limited to 1 and
    // becomes 255.
    const FLOAT half[4] = {0.5f, 0, 1.5f, 1};
    context->ClearRenderTargetView(colourTarget, half);
    EXPECT_EQ(D3D11Test::ReadSubresource(colour), (std::vector<unsigned char>{128, 0, 255, 255, 128, 0, 255, 255}));
    for (IUnknown* object : std::initializer_list<IUnknown*>{depthTexture, target, colour, colourTarget}) object->Release();
}
