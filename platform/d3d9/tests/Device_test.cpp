// The headless device: adapter and caps, the state it starts with and reads
// back exactly, render-target and viewport rules, state blocks, Ex devices,
// and reference counting with leak reports.
#include "support/HeadlessDevice9.h"

#include <cstring>

using D3D9DeviceTest = HeadlessDevice9;
using ::testing::HasSubstr;

// Checks both routes by which adapter options take effect: through the options a device is created
// with, and through the process-wide setting that Direct3DCreate9 reads.
TEST_F(D3D9DeviceTest, AdapterAndCapsComeFromTheOptions)
{
    D3D9Test::DeviceOptions options;
    options.adapter.description = "NVIDIA stand-in";
    options.adapter.vertexShaderVersion = D3DVS_VERSION(2, 0);
    options.adapter.pixelShaderVersion = D3DPS_VERSION(2, 0);
    Recreate(options);
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
    // The macro takes the major number out of the packed version, so ps_2_0 gives 2.
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion), 2u);
    IDirect3D9* direct3D = nullptr;
    ASSERT_EQ(device->GetDirect3D(&direct3D), D3D_OK);
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier), D3D_OK);
    EXPECT_STREQ(identifier.Description, "NVIDIA stand-in");
    // GetDirect3D added a reference, which has to be given back here.
    direct3D->Release();

    // Direct3DCreate9 describes the adapter set for the process.
    D3D9Test::AdapterOptions adapter;
    adapter.description = "process adapter";
    D3D9Test::SetAdapterOptions(adapter);
    IDirect3D9* created = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(created->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier), D3D_OK);
    EXPECT_STREQ(identifier.Description, "process adapter");
    // Zero shows that the caller held the only reference, since no device was made from this
    // object.
    EXPECT_EQ(created->Release(), 0u);
    // The setting belongs to the process and not to this fixture, so the defaults are put back;
    // otherwise Direct3D objects created later would still describe "process adapter".
    D3D9Test::SetAdapterOptions(D3D9Test::AdapterOptions());
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION - 1), nullptr);
}

TEST_F(D3D9DeviceTest, OnlyAnExDeviceAnswersAsOne)
{
    void* ex = nullptr;
    EXPECT_EQ(device->QueryInterface(IID_IDirect3DDevice9Ex, &ex), E_NOINTERFACE);
    D3D9Test::DeviceOptions options;
    options.ex = true;
    Recreate(options);
    ASSERT_EQ(device->QueryInterface(IID_IDirect3DDevice9Ex, &ex), S_OK);
    // The successful QueryInterface added a reference to the same device. Without this Release the
    // fixture's own reference would no longer be the last one.
    static_cast<IDirect3DDevice9Ex*>(ex)->Release();
}

// Reads some defaults first, then makes all its settings before reading any back, so that one
// setting overwriting another would show. The end follows a bound buffer's references until it is
// destroyed.
TEST_F(D3D9DeviceTest, StartsWithTheInitialStateAndReadsBackEverySetting)
{
    DWORD value = 0;
    ASSERT_EQ(device->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
    ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    ASSERT_EQ(device->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &value), D3D_OK);
    // The default coordinate index of a stage is its own number, hence 1 for stage 1.
    EXPECT_EQ(value, 1u);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 640u);
    EXPECT_EQ(viewport.Height, 480u);

    EXPECT_EQ(device->SetRenderState(D3DRS_STENCILWRITEMASK, 0x00FFFFFF), D3D_OK);
    EXPECT_EQ(device->SetTextureStageState(7, D3DTSS_RESULTARG, D3DTA_TEMP), D3D_OK);
    EXPECT_EQ(device->SetSamplerState(D3DVERTEXTEXTURESAMPLER2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    D3DMATRIX world{};
    // Direct3D matrices act on row vectors, so the translation lies in the last row: this one
    // moves x by 5.
    world.m[3][0] = 5.0f;
    world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1.0f;
    EXPECT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(64);
    // Offset and stride differ from each other and from zero, so swapped or dropped values would
    // be caught.
    EXPECT_EQ(device->SetStreamSource(3, buffer, 16, 12), D3D_OK);

    ASSERT_EQ(device->GetRenderState(D3DRS_STENCILWRITEMASK, &value), D3D_OK);
    EXPECT_EQ(value, 0x00FFFFFFu);
    ASSERT_EQ(device->GetTextureStageState(7, D3DTSS_RESULTARG, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTA_TEMP));
    ASSERT_EQ(device->GetSamplerState(D3DVERTEXTEXTURESAMPLER2, D3DSAMP_MINFILTER, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    D3DMATRIX read{};
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &read), D3D_OK);
    EXPECT_EQ(read.m[3][0], 5.0f);
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 0, stride = 0;
    ASSERT_EQ(device->GetStreamSource(3, &bound, &offset, &stride), D3D_OK);
    EXPECT_EQ(bound, buffer);
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(stride, 12u);
    // Get calls add a public reference; the binding is the device's own.
    EXPECT_EQ(D3D9Test::RefCount(buffer), 2u);
    EXPECT_EQ(D3D9Test::InternalRefCount(buffer), 1u);
    // The two releases take the public count from 2 to 0. Only the internal reference of the
    // binding is left, and it keeps the buffer alive until stream 3 is cleared.
    bound->Release();
    buffer->Release();
    EXPECT_FALSE(D3D9Test::IsReleased(buffer)) << "bound buffers stay alive";
    device->SetStreamSource(3, nullptr, 0, 0);
    EXPECT_TRUE(D3D9Test::IsReleased(buffer));
}

// Each call uses a number just outside what exists: 10 is no render state, stages end at 7,
// sampler 16 falls in the gap before D3DDMAPSAMPLER, and 4 is no transform. Each refusal reports
// one error, which makes four.
TEST_F(D3D9DeviceTest, RejectsStatesThatDoNotExist)
{
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(10), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetSamplerState(16, D3DSAMP_MINFILTER, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(4), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeErrors().size(), 4u);
}

// The same 1024 by 1024 viewport is refused on the 640 by 480 back buffer and accepted once a
// target of that size is set, so the limit follows render target 0.
TEST_F(D3D9DeviceTest, ViewportsStayInsideTheRenderTargetWhichResetsThem)
{
    D3DVIEWPORT9 tooWide = {0, 0, 1024, 1024, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&tooWide), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ::testing::ElementsAre(HasSubstr("does not lie inside render target 0")));

    IDirect3DTexture9* target = MakeTexture(1024, 1024, D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    // Keeps the back buffer so that it can be set again at the end; the call adds a reference that
    // is released below.
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 1024u) << "setting render target 0 covers it with the viewport";
    EXPECT_EQ(device->SetViewport(&tooWide), D3D_OK);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    // Discards the error from the null target. Render target 0 may not be empty, so the only way
    // to unbind the texture's surface is to set another one.
    TakeErrors();
    device->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    surface->Release();
    target->Release();
}

TEST_F(D3D9DeviceTest, StateBlocksCaptureAndApplyEverythingButRenderTargets)
{
    IDirect3DTexture9* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8);
    device->SetTexture(2, texture);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    const D3D9Test::DeviceState before = D3D9Test::CaptureState(device);

    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    // With the binding cleared and the public reference released, the state block's hold is all
    // that keeps the texture alive.
    device->SetTexture(2, nullptr);
    texture->Release();
    EXPECT_FALSE(D3D9Test::IsReleased(texture)) << "the state block holds what it captured";
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Three rows changed since the first snapshot: the texture of sampler 2, ZWRITEENABLE and
    // CULLMODE.
    EXPECT_THAT(D3D9Test::Differences(before, D3D9Test::CaptureState(device)), ::testing::SizeIs(3));

    ASSERT_EQ(block->Apply(), D3D_OK);
    EXPECT_EQ(D3D9Test::CaptureState(device), before);
    // Apply bound the texture again, so both this binding and the block have to go before the
    // texture is destroyed.
    device->SetTexture(2, nullptr);
    block->Release();
    EXPECT_TRUE(D3D9Test::IsReleased(texture));

    IDirect3DStateBlock9* pixelOnly = nullptr;
    // A block of pixel state alone is refused with one error, unlike the D3DSBT_ALL block above.
    EXPECT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixelOnly), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeErrors().size(), 1u);
}

TEST_F(D3D9DeviceTest, AnExDeviceTakesNoManagedResources)
{
    D3D9Test::DeviceOptions options;
    options.ex = true;
    Recreate(options);
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ::testing::ElementsAre(HasSubstr("no D3DPOOL_MANAGED")));
    // The same call with only the pool changed succeeds, so the pool was the reason for the
    // refusal.
    EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    buffer->Release();
}

// Covers three kinds of misuse: releasing an object once too often, locking it after its release,
// and releasing the device while a buffer is still referenced.
TEST_F(D3D9DeviceTest, ReleasingTheDeviceReportsLeaksAndUseAfterRelease)
{
    IDirect3DVertexBuffer9* kept = MakeVertexBuffer(32);
    D3D9Test::SetName(kept, "kept");
    IDirect3DVertexBuffer9* released = MakeVertexBuffer(32);
    released->Release();
    // The count is already zero here. The extra Release reports an error and returns 0 again, and
    // the count does not wrap around.
    EXPECT_EQ(released->Release(), 0u);
    void* data = nullptr;
    EXPECT_EQ(released->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ::testing::ElementsAre(HasSubstr("Release: the object was already released"),
                                                     HasSubstr("Lock: IDirect3DVertexBuffer9 was already released")));
    // The leaked buffer does not hold the device: its count reaches zero with "kept" still
    // referenced.
    EXPECT_EQ(device->Release(), 0u);
    // The fixture's pointer is cleared because the device behind it is gone.
    device = nullptr;
    // The name given through SetName appears in the report. Contains lets other errors stand
    // beside this one.
    EXPECT_THAT(TakeErrors(), ::testing::Contains(HasSubstr("live IDirect3DVertexBuffer9 'kept'")));
}
