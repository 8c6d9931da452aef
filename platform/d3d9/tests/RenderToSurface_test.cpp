// Render-to-surface: the surface becomes the render target (with its own
// viewport, or one given) for one scene, after which the device's target,
// depth-stencil surface and viewport come back.
#include "support/HeadlessDevice9.h"

using D3D9RenderToSurfaceTest = HeadlessDevice9;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One render-to-surface object is taken through a full scene, a scene with a given viewport, and
// the cases it refuses. Device state is captured before, during and after to show what BeginScene
// replaces and EndScene returns. The object opens a device scene of its own, so it cannot be used
// inside another.
TEST_F(D3D9RenderToSurfaceTest, ASceneDrawsIntoTheSurfaceAndGivesTheTargetBack)
{
    IDirect3DTexture9* texture = MakeTexture(16, 16, D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    ID3DXRenderToSurface* renderToSurface = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(device, 16, 16, D3DFMT_R32F, FALSE, D3DFMT_UNKNOWN, &renderToSurface), D3D_OK);
    // An offset, partial viewport with its own depth range makes a missing restore show up in the
    // comparison.
    const D3DVIEWPORT9 hostViewport = {10, 20, 300, 200, 0.25f, 0.75f};
    device->SetViewport(&hostViewport);
    const D3D9Test::DeviceState before = D3D9Test::CaptureState(device);

    EXPECT_EQ(renderToSurface->BeginScene(surface, nullptr), D3D_OK);
    D3D9Test::DeviceState during = D3D9Test::CaptureState(device);
    EXPECT_EQ(during.renderTargets[0], surface);
    // The object was created without depth-stencil, so the device's own depth surface must be
    // unbound during the scene.
    EXPECT_EQ(during.depthStencil, nullptr);
    EXPECT_EQ(during.viewport.Width, 16u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(renderToSurface->EndScene(0), D3D_OK);
    EXPECT_EQ(D3D9Test::CaptureState(device), before);
    // Index 255 is the last of the 16 x 16 texels, so the clear reached the far corner; a red byte
    // of 0xFF is stored as 1.0.
    EXPECT_EQ(D3D9Test::ReadLevelAs<float>(texture)[255], 1.0f);

    const D3DVIEWPORT9 given = {0, 0, 8, 8, 0.25f, 0.75f};
    device->BeginScene();
    EXPECT_EQ(renderToSurface->BeginScene(surface, &given), D3DERR_INVALIDCALL);
    device->EndScene();
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("the device's own scene must end first")));
    ASSERT_EQ(renderToSurface->BeginScene(surface, &given), D3D_OK);
    during = D3D9Test::CaptureState(device);
    EXPECT_EQ(during.viewport.Width, 8u);
    EXPECT_EQ(during.viewport.MinZ, 0.25f);
    renderToSurface->EndScene(0);
    EXPECT_THAT(D3D9Test::CommandNames(device),
                ::testing::IsSupersetOf({"RenderToSurface::BeginScene", "BeginScene", "Clear", "EndScene",
                                         "RenderToSurface::EndScene"}));

    IDirect3DTexture9* other = MakeTexture(8, 8, D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    IDirect3DSurface9* otherSurface = nullptr;
    other->GetSurfaceLevel(0, &otherSurface);
    // This surface is 8 x 8 while the object was made for 16 x 16.
    EXPECT_EQ(renderToSurface->BeginScene(otherSurface, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(renderToSurface->OnLostDevice(), D3D_OK);
    // The surface is the one that worked before, so the loss is the cause of this refusal.
    EXPECT_EQ(renderToSurface->BeginScene(surface, nullptr), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("differs from the object's size"), HasSubstr("is lost")));
    otherSurface->Release();
    other->Release();
    renderToSurface->Release();
    surface->Release();
    texture->Release();
}
