// Device loss: a lost device refuses default-pool locks and drops draws;
// Reset fails while default-pool resources, state blocks, or effects and
// render-to-surface objects not told of the loss remain, and succeeds once
// they are gone; managed resources survive. An Ex device is never lost.
#include "support/HeadlessDevice9.h"
#include "support/TestEffect.h"

using D3D9LossTest = HeadlessDevice9;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Loss is simulated with LoseDevice, after which the tests walk the device, its resources and the
// D3DX objects through refusal, cleanup and recovery. The order matters: default-pool objects are
// released and OnLostDevice is called before Reset, and OnResetDevice follows once Reset has
// succeeded. The function here supplies the presentation parameters, a windowed 640 x 480 back
// buffer with an automatic D24S8 depth buffer, that both Reset tests pass in.
D3DPRESENT_PARAMETERS Parameters()
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    return parameters;
}

} // namespace

TEST_F(D3D9LossTest, ALostDeviceRefusesDefaultPoolLocksAndDropsDraws)
{
    IDirect3DVertexBuffer9* dynamic = MakeVertexBuffer(64, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    IDirect3DVertexBuffer9* managed = MakeVertexBuffer(64);
    ASSERT_TRUE(D3D9Test::LoseDevice(device));
    // The device is reported as ready to be reset, while the calls below that need it still answer
    // D3DERR_DEVICELOST.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    void* data = nullptr;
    EXPECT_EQ(dynamic->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_DEVICELOST);
    // The managed buffer locks as usual while the device is lost, unlike the default-pool one
    // above.
    ASSERT_EQ(managed->Lock(0, 0, &data, 0), D3D_OK);
    managed->Unlock();
    device->BeginScene();
    // Clear and DrawPrimitive report success although they have no effect, so a caller does not
    // learn of the loss from them. They are the two dropped calls counted below; Present is where
    // the loss is returned.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3D_OK);
    device->EndScene();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(D3D9Test::DroppedCalls(device), 2u);
    EXPECT_THAT(D3D9Test::DrawCalls(device), IsEmpty());
    dynamic->Release();
    managed->Release();
}

TEST_F(D3D9LossTest, ResetWaitsForEveryDefaultPoolObjectAndEveryEffectToBeLost)
{
    IDirect3DTexture9* depth = MakeTexture(8, 8, D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DVertexBuffer9* managed = MakeVertexBuffer(16);
    void* data = nullptr;
    managed->Lock(0, 0, &data, 0);
    // A known pattern goes in before the loss, so that its last byte can be checked after Reset.
    std::memset(data, 0x42, 16);
    managed->Unlock();
    IDirect3DStateBlock9* block = nullptr;
    device->CreateStateBlock(D3DSBT_ALL, &block);
    ID3DXEffect* effect = MakeEffect(TestEffectSource());
    ASSERT_NE(effect, nullptr);
    effect->SetTexture("heightMap", depth);
    ID3DXRenderToSurface* renderToSurface = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 8, 8, D3DFMT_R32F, FALSE, D3DFMT_UNKNOWN, &renderToSurface), D3D_OK);
    // A value other than the default is set so that the return to D3DCULL_CCW after Reset is
    // visible.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_TRUE(D3D9Test::LoseDevice(device));

    D3DPRESENT_PARAMETERS parameters = Parameters();
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    // The count of 2 is the test's reference plus the one the effect took in SetTexture. The
    // managed buffer is not among the blockers.
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("IDirect3DTexture9 of the default pool is still referenced (Refcount: 2)"),
                                          HasSubstr("IDirect3DStateBlock9 is still alive"),
                                          HasSubstr("ID3DXEffect is not lost"),
                                          HasSubstr("ID3DXRenderToSurface is not lost")));
    block->Release();
    ASSERT_EQ(effect->OnLostDevice(), D3D_OK);
    EXPECT_EQ(D3D9Test::CurrentValues(effect).Texture("heightMap"), nullptr) << "a lost effect lets default-pool textures go";
    ASSERT_EQ(renderToSurface->OnLostDevice(), D3D_OK);
    // OnResetDevice is refused until the device itself has been reset, so calling it early does
    // not bring the effect back.
    EXPECT_EQ(effect->OnResetDevice(), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("still lost")));
    // The state block is gone and both D3DX objects know of the loss. What still blocks is the
    // texture, held now by the test's own reference.
    EXPECT_THAT(D3D9Test::ResetBlockers(device), ElementsAre(HasSubstr("IDirect3DTexture9")));
    depth->Release();
    EXPECT_EQ(D3D9Test::LiveDefaultPoolObjects(device), 0u);

    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(D3D9Test::CaptureState(device).renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(D3D9Test::ReadBuffer(managed)[15], 0x42) << "managed resources survive";
    UINT passes = 0;
    // Resetting the device does not revive the effect: Begin is refused until its OnResetDevice
    // has run.
    EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("is lost")));
    ASSERT_EQ(effect->OnResetDevice(), D3D_OK);
    ASSERT_EQ(renderToSurface->OnResetDevice(), D3D_OK);
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
    effect->End();
    renderToSurface->Release();
    effect->Release();
    managed->Release();
}

TEST_F(D3D9LossTest, AnExDeviceIsNeverLostAndResetsWithItsResources)
{
    D3D9Test::DeviceOptions options;
    options.ex = true;
    Recreate(options);
    // LoseDevice reports false because there is no loss to simulate on an Ex device.
    EXPECT_FALSE(D3D9Test::LoseDevice(device));
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    IDirect3DTexture9* texture = MakeTexture(8, 8, D3DFMT_A8R8G8B8, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    ID3DXEffect* effect = MakeEffect(TestEffectSource());
    D3DPRESENT_PARAMETERS parameters = Parameters();
    // The default-pool texture is alive and the effect was not told of any loss, both of which
    // block Reset on the ordinary device above.
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    D3DLOCKED_RECT locked{};
    // The texture must also remain usable after Reset, not merely fail to block it.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    texture->UnlockRect(0);
    effect->Release();
    texture->Release();
}
