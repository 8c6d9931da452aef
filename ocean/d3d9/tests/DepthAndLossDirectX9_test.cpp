// The depth textures decals are clipped with, one per (context, camera), and
// the device-loss protocol: after the ocean's lost-device calls nothing of
// the ocean is left in the default pool and every effect is lost, so Reset
// succeeds and everything comes back; leaving out any one of the calls makes
// Reset fail. An Ex device is never lost: only the decal effect follows the calls.
#include "d3d9/grid/DepthTextureDirectX9.h"
#include "d3d9/grid/ProjectedGridDirectX9.h"
#include "support/DX9OceanScene.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>

#include "decals/DecalManager.h"
#include "godrays/GodRays.h"
#include "particles/SprayManager.h"
#include "wakes/WakeManager.h"
#include "water/WaterModel.h"

#include <functional>
#include <tuple>

using namespace Marova;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Returned by value because Reset takes a non-const pointer, so each test passes a local copy of
// its own. The members not set here stay zero, which for a windowed device leaves back buffer size
// and format to Direct3D.
D3DPRESENT_PARAMETERS Parameters()
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    return parameters;
}

// The grid hands out its depth textures as 64-bit handles, with 0 for none. The cast turns 0 into
// a null pointer and adds no reference, so the result must not be released.
IDirect3DTexture9* Texture(std::uint64_t handle) { return reinterpret_cast<IDirect3DTexture9*>(handle); }

} // namespace

// Build makes a device of the wanted kind and an ocean that has already drawn one frame, so the
// tests start with the parts' device objects in existence. A test that needs less, such as the
// half-built depth target, skips Build and creates the ocean itself.
class DX9DeviceLossTest : public MarovaTest::DX9OceanScene {
protected:
    // An ocean with every part in use: a decal (so depth textures exist),
    // spray, god rays.
    void Build(RendererType type = DIRECTX9)
    {
        // The device is recreated first because its kind must match the renderer: an Ex device for
        // DIRECTX9_EX, a plain one otherwise.
        D3D9Test::DeviceOptions options;
        options.ex = type == DIRECTX9_EX;
        Recreate(options);
        ASSERT_TRUE(InitializeEnvironment(type));
        // Set between the environment and the ocean, so the setting is in place when the ocean's
        // parts are made.
        Configuration::Set("fft-enable-spray", "yes");
        ASSERT_TRUE(CreateOcean());
        ocean->EnableGodRays(true);
        // An Ex device has no managed pool, so the decal texture goes to the default pool there.
        // On a plain device it must be managed: it stays alive through the loss, and in the
        // default pool it would itself block Reset and spoil the count of zero default-pool
        // objects.
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, type == DIRECTX9_EX ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
                                        &decalTexture_, nullptr),
                  D3D_OK);
        ASSERT_NE(ocean->AddDecal(reinterpret_cast<std::uint64_t>(decalTexture_), 10.0, Vector3(0, 0, -60)), nullptr);
        DrawFrame(1.0, true);
        // GetDepthTexture also creates the texture when the camera has none yet, so a nonzero
        // handle means that creation worked, whoever asked first.
        ASSERT_NE(ocean->GetProjectedGrid()->GetDepthTexture(nullptr, camera), 0u);
    }

    // The ocean goes first, while the decal texture and the device it draws with still exist, and
    // the pointer is cleared so the base teardown finds nothing dangling. The texture is null in
    // tests that never call Build, hence the check.
    void TearDown() override
    {
        delete ocean;
        ocean = nullptr;
        if (decalTexture_) decalTexture_->Release();
        DX9OceanScene::TearDown();
    }

    // The Lost calls of each part, as a host makes them.
    std::vector<std::pair<const char*, std::function<void()>>> LostCalls()
    {
        // Each entry looks its part up through the ocean when it is called, not when the list is
        // made, so a list is good only while the ocean lives. The names serve as trace labels.
        return {{"grid", [this] { ocean->GetProjectedGrid()->D3D9DeviceLost(); }},
                {"wake manager", [this] { ocean->GetWakeManager()->D3D9DeviceLost(); }},
                {"spray manager", [this] { ocean->GetSprayManager()->D3D9DeviceLost(); }},
                {"decal manager", [this] { ocean->GetDecalManager()->D3D9DeviceLost(); }},
                {"god rays", [this] { ocean->GetGodRays()->D3D9DeviceLost(); }}};
    }

    // The pointers are borrowed from the layer's list of live objects with no reference added, so
    // a list is used at once and not kept across a release.
    std::vector<ID3DXEffect*> Effects()
    {
        std::vector<ID3DXEffect*> effects;
        for (const D3D9Test::LiveObject& object : D3D9Test::LiveObjects(device))
            if (object.type == "ID3DXEffect") effects.push_back(static_cast<ID3DXEffect*>(object.object));
        return effects;
    }

    IDirect3DTexture9* decalTexture_ = nullptr;
};

TEST_F(DX9DeviceLossTest, EachCameraHasItsOwnDepthTextureWhichGoesWithIt)
{
    Build();
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    auto* other = new Camera(FLAT_YUP);
    IDirect3DTexture9* first = Texture(grid->GetDepthTexture(nullptr, camera));
    IDirect3DTexture9* second = Texture(grid->GetDepthTexture(nullptr, other));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    D3DSURFACE_DESC desc{};
    second->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Format, D3DFMT_R32F);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(D3D9Test::LiveObjectCount(device, "ID3DXRenderToSurface"), 2u);
    // No grid call stands between this and the checks: destroying the camera must by itself
    // release the texture and its render surface, taking the count from 2 to 1. Afterwards the old
    // pointer serves only as an address to look up.
    delete other;
    EXPECT_TRUE(D3D9Test::IsReleased(second));
    EXPECT_EQ(D3D9Test::LiveObjectCount(device, "ID3DXRenderToSurface"), 1u);
    EXPECT_EQ(Texture(grid->GetDepthTexture(nullptr, camera)), first);

    // The depth pass draws the bands again into the cleared depth texture.
    const std::vector<D3D9Test::DrawCall> draws = DrawsWith(grid->GetGridEffect());
    // Two bands drawn in two passes make four draws: 0 and 1 belong to the visible water, 2 and 3
    // to the depth pass.
    ASSERT_EQ(draws.size(), 4u);
    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference, which the Release at the end of the test gives back.
    first->GetSurfaceLevel(0, &surface);
    EXPECT_EQ(draws[2].state.renderTargets[0], surface);
    EXPECT_TRUE(draws[2].effect->Bool("depthOnly"));
    EXPECT_FALSE(draws[0].effect->Bool("depthOnly"));
    EXPECT_EQ(draws[2].state.viewport.Width, 512u);
    surface->Release();
}

// A depth-texture size beyond the adapter's largest texture side is refused
// with one line and the default used; one within it is kept.
TEST_F(DX9DeviceLossTest, DepthTexturesKeepToTheAdaptersLargestSide)
{
    // The third row shows that the limit is inclusive: 1024 on a 1024 adapter is kept, while 2048
    // on the same adapter falls back to 512.
    for (const auto& [largest, configured, made] : {std::tuple{DWORD(8192), "10000", 512u}, {DWORD(1024), "2048", 512u},
                                                    {DWORD(1024), "1024", 1024u}}) {
        SCOPED_TRACE(configured);
        messages->debug.clear();
        D3D9Test::DeviceOptions options;
        options.adapter.maxTextureSize = largest;
        Recreate(options);
        ASSERT_TRUE(InitializeEnvironment());
        Configuration::Set("depth-texture-size", configured);
        ASSERT_TRUE(CreateOcean());
        IDirect3DTexture9* depth = Texture(ocean->GetProjectedGrid()->GetDepthTexture(nullptr, camera));
        ASSERT_NE(depth, nullptr);
        D3DSURFACE_DESC desc{};
        depth->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, made);
        const std::string refusal = "depth-texture-size must be from 1 to " + std::to_string(largest)
                                    + " on this device (got " + configured + "); using 512.";
        // A width of 512 doubles as the mark of a refusal, which works because no row asks for 512
        // itself.
        EXPECT_EQ(OceanMessages(), made == 512u ? std::vector<std::string>{refusal} : std::vector<std::string>{});
        // Ocean and environment must be gone before the next row recreates the device under them.
        delete ocean;
        ocean = nullptr;
        environment.reset();
    }
}

TEST_F(DX9DeviceLossTest, TheProtocolLeavesNothingInTheDefaultPoolAndBringsItAllBack)
{
    Build();
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    IDirect3DTexture9* before = Texture(grid->GetDepthTexture(nullptr, camera));
    ASSERT_TRUE(D3D9Test::LoseDevice(device));
    DrawFrame(2.0, true);
    EXPECT_GT(D3D9Test::DroppedCalls(device), 0u) << "a lost device drops the draws";

    ocean->D3D9DeviceLost();
    EXPECT_EQ(D3D9Test::LiveDefaultPoolObjects(device), 0u);
    EXPECT_EQ(grid->GetDepthTexture(nullptr, camera), 0u) << "nothing is published while lost";
    for (ID3DXEffect* effect : Effects()) EXPECT_TRUE(D3D9Test::IsLost(effect));
    // The loop above would pass on an empty list; the count makes it mean something.
    EXPECT_EQ(Effects().size(), 6u) << "grid, patch, the two particle effects, decal, god rays";
    EXPECT_THAT(D3D9Test::ResetBlockers(device), IsEmpty());

    D3DPRESENT_PARAMETERS parameters = Parameters();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    ocean->D3D9DeviceReset();
    IDirect3DTexture9* after = Texture(grid->GetDepthTexture(nullptr, camera));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    D3DSURFACE_DESC desc{};
    after->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);
    for (ID3DXEffect* effect : Effects()) EXPECT_FALSE(D3D9Test::IsLost(effect));

    // Without this the decal draws of earlier frames would be counted with the one expected here.
    D3D9Test::ClearLog(device);
    DrawFrame(3.0, true);
    const std::vector<D3D9Test::DrawCall> decals =
        DrawsWith(MarovaTest::EffectOf(ocean->GetDecalManager()->GetShader(nullptr, nullptr)));
    ASSERT_EQ(decals.size(), 1u);
    // A pointer remembered from before the loss would name a released texture, so the decal effect
    // must be given the new one.
    EXPECT_EQ(decals[0].effect->Texture("depthTexture"), after);
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

TEST_F(DX9DeviceLossTest, LeavingOutAnyLostCallMakesResetFail)
{
    Build();
    D3DPRESENT_PARAMETERS parameters = Parameters();
    // With omitted at 1, for example, the grid, spray, decal and god rays calls are made and the
    // wake manager's is not. Reset must refuse, then succeed once that one call follows, so every
    // pass ends with a working device for the next.
    for (std::size_t omitted = 0; omitted < LostCalls().size(); ++omitted) {
        SCOPED_TRACE(LostCalls()[omitted].first);
        ASSERT_TRUE(D3D9Test::LoseDevice(device));
        for (std::size_t i = 0; i < LostCalls().size(); ++i)
            if (i != omitted) LostCalls()[i].second();
        EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
        EXPECT_THAT(TakeLayerErrors(), Contains(HasSubstr("is not lost")));
        LostCalls()[omitted].second();
        ASSERT_EQ(device->Reset(&parameters), D3D_OK);
        ocean->D3D9DeviceReset();
        // Draws with the restored resources before the next loss, at times 2 to 6, later than the
        // frame Build drew at 1.
        DrawFrame(2.0 + omitted, true);
    }
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

TEST_F(DX9DeviceLossTest, AnExDeviceIsNeverLostAndOnlyTheDecalEffectFollowsTheCalls)
{
    Build(DIRECTX9_EX);
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    const std::uint64_t depth = grid->GetDepthTexture(nullptr, camera);
    ID3DXEffect* decals = MarovaTest::EffectOf(ocean->GetDecalManager()->GetShader(nullptr, nullptr));
    EXPECT_FALSE(D3D9Test::LoseDevice(device));
    EXPECT_TRUE(ocean->GetWaterModel()->D3D9DeviceLost());
    ocean->D3D9DeviceLost();
    // The comparison works both ways: the decal effect must be lost and each of the others must
    // not be.
    for (ID3DXEffect* effect : Effects()) EXPECT_EQ(D3D9Test::IsLost(effect), effect == decals);
    EXPECT_EQ(grid->GetDepthTexture(nullptr, camera), depth);
    D3DPRESENT_PARAMETERS parameters = Parameters();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK) << "with the default pool in use";
    ocean->D3D9DeviceReset();
    for (ID3DXEffect* effect : Effects()) EXPECT_FALSE(D3D9Test::IsLost(effect));
    EXPECT_EQ(grid->GetDepthTexture(nullptr, camera), depth);
    DrawFrame(2.0, true);
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

TEST_F(DX9DeviceLossTest, AHalfBuiltDepthTargetReadsAsAbsent)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    {
        D3DTest::ScopedFailure failure("D3DXCreateRenderToSurface");
        EXPECT_EQ(grid->GetDepthTexture(nullptr, camera), 0u);
    }
    EXPECT_THAT(OceanMessages(), Contains("Failed to create depth render texture."));
    // The forced failure is over by now, yet the target is still missing: the entry left by the
    // failed attempt is found again and not rebuilt.
    DepthTextureDirectX9* depth = grid->FindOrCreateDepthTexture(nullptr, camera);
    EXPECT_FALSE(depth->HasRenderTarget());
    // Through a loss it stays unpublished: there is still nothing to draw into it with.
    grid->D3D9DeviceLost();
    // The grid's call was made before the loss and the other parts' calls come after it; Reset
    // needs all of them made, not made at a particular moment.
    ASSERT_TRUE(D3D9Test::LoseDevice(device));
    ocean->GetWakeManager()->D3D9DeviceLost();
    ocean->GetSprayManager()->D3D9DeviceLost();
    ocean->GetDecalManager()->D3D9DeviceLost();
    ocean->GetGodRays()->D3D9DeviceLost();
    D3DPRESENT_PARAMETERS parameters = Parameters();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    ocean->D3D9DeviceReset();
    EXPECT_EQ(grid->GetDepthTexture(nullptr, camera), 0u);
}
