// Every failure the Direct3D 9 renderer logs, reached by making one call of
// the layer fail: the message appears, nothing is left begun, locked or
// leaked, the host's state comes back, and the next frame (or the retried
// device reset) works again.
#include "support/DX9OceanScene.h"

#include <Marova/Configuration.h>

#include "grid/ProjectedGrid.h"
#include "wakes/WakeManager.h"

using namespace Marova;
using ::testing::Contains;
using ::testing::IsEmpty;

namespace {

enum class Phase {
    Build,   // while the ocean is made: it cannot be built (or a part is left out)
    Frame,   // while a frame above water with a decal and spray is drawn
    Under,   // while a frame under water (god rays) is drawn
    Loss,    // during the device-loss protocol
};

struct Failure {
    const char* name;
    const char* entryPoint;
    unsigned nth;
    Phase phase;
    const char* message;
    bool oceanBuilt = true;  // Build phase: whether the ocean still comes up
    // Whether the host's state comes back: not when it could not be saved.
    bool stateKept = true;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

const Failure kFailures[] = {
    {"declaration", "IDirect3DDevice9::CreateVertexDeclaration", 1, Phase::Build, "Failed to create vertex declaration.", false},
    {"index buffer", "IDirect3DDevice9::CreateIndexBuffer", 1, Phase::Build, "Failed to create index buffer.", false},
    {"grid effect", "D3DXCreateEffect", 1, Phase::Build, "Failed to compile DX9 grid shader:", false},
    {"spray texture", "D3DXCreateTextureFromFileInMemoryEx", 1, Phase::Build, "Failed to create the DX9 spray texture.", false},
    {"wave textures", "D3DXCreateTexture", 1, Phase::Build, "Failed to create displacement and slope/foam textures", false},
    {"last band's buffer", "IDirect3DDevice9::CreateVertexBuffer", 2, Phase::Build, "Failed to create vertex buffer."},
    {"state block", "IDirect3DDevice9::CreateStateBlock", 1, Phase::Frame, "Failed to create DX9 state block.", true,
     false},
    {"grid effect begin", "ID3DXEffect::Begin", 1, Phase::Frame, "Failed to begin DX9 grid effect"},
    {"grid pass", "ID3DXEffect::BeginPass", 1, Phase::Frame, "Failed to begin DX9 grid pass"},
    {"grid float", "ID3DXEffect::SetFloat", 1, Phase::Frame,
     "Failed to set one or more shader parameters in the DX9 projected grid shader."},
    {"water textures", "ID3DXEffect::SetTexture", 1, Phase::Frame, "Failed to set texture shader parameters in DX9 PrepShaders"},
    {"wake texture", "ID3DXEffect::SetTexture", 3, Phase::Frame,
     "Failed to set one or more wave parameters in the DX9 wake manager."},
    {"lighting texture", "ID3DXEffect::SetTexture", 4, Phase::Frame,
     "Failed to set one or more shader parameters for DX9 ocean lighting model."},
    // SetDefaultState sets 84 render states first; the 85th is the grid's.
    {"grid render state", "IDirect3DDevice9::SetRenderState", 85, Phase::Frame,
     "Failed to set render states for projected grid."},
    {"grid indices", "IDirect3DDevice9::SetIndices", 1, Phase::Frame, "Failed to set index buffer."},
    {"grid declaration", "IDirect3DDevice9::SetVertexDeclaration", 1, Phase::Frame, "Failed to set vertex declaration."},
    {"last band's draw", "IDirect3DDevice9::DrawIndexedPrimitive", 2, Phase::Frame, "DrawIndexedPrimitive failed."},
    {"displacement lock", "IDirect3DTexture9::LockRect", 1, Phase::Frame, "Failed to lock textures for writing."},
    {"slope-foam lock", "IDirect3DTexture9::LockRect", 2, Phase::Frame, "Failed to lock textures for writing."},
    {"decal effect begin", "ID3DXEffect::Begin", 2, Phase::Frame, "Failed to begin DX9 decal effect"},
    {"particle buffer", "IDirect3DVertexBuffer9::Lock", 1, Phase::Frame, "Failed to lock particle buffer."},
    {"particle effect begin", "ID3DXEffect::Begin", 3, Phase::Frame, "Failed to begin DX9 particle effect"},
    {"god rays begin", "ID3DXEffect::Begin", 3, Phase::Under, "Failed to begin DX9 god rays effect"},
    {"grid effect lost", "ID3DXEffect::OnLostDevice", 1, Phase::Loss, "Failed to execute OnLostDevice on the DX9 grid effect."},
    {"grid effect reset", "ID3DXEffect::OnResetDevice", 1, Phase::Loss,
     "Failed to execute OnResetDevice on the DX9 grid effect."},
    {"particle effect lost", "ID3DXEffect::OnLostDevice", 3, Phase::Loss, "Failed to handle lost device in particle shader."},
    {"god rays lost", "ID3DXEffect::OnLostDevice", 6, Phase::Loss, "Failed to handle lost device in god rays shader."},
    {"depth texture recreated", "D3DXCreateTexture", 1, Phase::Loss, "Failed to recreate depth texture on device reset."},
    {"depth surface reset", "ID3DXRenderToSurface::OnResetDevice", 1, Phase::Loss,
     "Failed to reset depth texture render surface."},
};

D3DPRESENT_PARAMETERS Parameters()
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    return parameters;
}

} // namespace

class DX9FailureTest : public MarovaTest::DX9OceanScene, public ::testing::WithParamInterface<Failure> {
protected:
    void TearDown() override
    {
        delete ocean;
        ocean = nullptr;
        if (decalTexture_) decalTexture_->Release();
        DX9OceanScene::TearDown();
    }

    void Frame(double time)
    {
        D3D9Test::ClearLog(device);
        DrawFrame(time, true);
    }

    IDirect3DTexture9* decalTexture_ = nullptr;
};

TEST_P(DX9FailureTest, IsLoggedAndLeavesAWorkingOcean)
{
    const Failure& failure = GetParam();
    ASSERT_TRUE(InitializeEnvironment());
    Configuration::Set("fft-enable-spray", "yes");
    environment->SimulateSeaState(6, 0.0, false);
    if (failure.phase == Phase::Build) D3DTest::FailCall(failure.entryPoint, failure.nth);
    const bool built = CreateOcean();
    ASSERT_EQ(built, failure.oceanBuilt) << messages->DebugText();
    if (!built) {
        EXPECT_THAT(OceanMessages(), Contains(failure.message));
        return;
    }
    ocean->EnableGodRays(true);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &decalTexture_, nullptr), D3D_OK);
    ocean->AddDecal(reinterpret_cast<std::uint64_t>(decalTexture_), 10.0, Vector3(0, 0, -60));
    if (failure.phase == Phase::Under) LookFrom(Vector3(0, -10, 0), Vector3(0, 0.3, -1), Vector3(0, 1, 0));
    // A wake spray for the frame to start.
    ocean->GetWakeManager()->AddSprayAt(WAKE_SPRAY, 5.0, Vector3(0, 0, -50), 1.0, -1.0, 1.0);
    const D3D9Test::DeviceState host = D3D9Test::CaptureState(device);

    if (failure.phase == Phase::Loss) {
        Frame(1.0);
        ASSERT_TRUE(D3D9Test::LoseDevice(device));
        D3DPRESENT_PARAMETERS parameters = Parameters();
        D3DTest::FailCall(failure.entryPoint, failure.nth);
        ocean->D3D9DeviceLost();
        if (device->Reset(&parameters) != D3D_OK) {
            TakeLayerErrors();  // what the failed call left unlost blocks Reset
            ocean->D3D9DeviceLost();
            ASSERT_EQ(device->Reset(&parameters), D3D_OK);
        }
        ocean->D3D9DeviceReset();
        EXPECT_THAT(OceanMessages(), Contains(failure.message));
        // A part that failed to come back does so at the next try.
        ASSERT_TRUE(D3D9Test::LoseDevice(device));
        ocean->D3D9DeviceLost();
        ASSERT_EQ(device->Reset(&parameters), D3D_OK);
        ocean->D3D9DeviceReset();
    } else if (failure.phase != Phase::Build) {
        D3DTest::FailCall(failure.entryPoint, failure.nth);
        Frame(1.0);
        EXPECT_EQ(D3DTest::InjectedFailures(failure.entryPoint), 1u);
        EXPECT_THAT(OceanMessages(), Contains(failure.message));
        TakeLayerErrors();  // a draw from a null stream, say, the layer reports
        if (failure.stateKept) {
            EXPECT_THAT(D3D9Test::Differences(D3D9Test::CaptureState(device), host), IsEmpty());
        }
    } else {
        EXPECT_THAT(OceanMessages(), Contains(failure.message));
    }
    for (const D3D9Test::LiveObject& object : D3D9Test::LiveObjects(device))
        EXPECT_FALSE(D3D9Test::IsLocked(object.object)) << object.type;

    // The next frame draws the sea and begins and ends what it should.
    messages->debug.clear();
    D3DTest::ResetFailures();
    TakeLayerErrors();
    Frame(2.0);
    EXPECT_FALSE(DrawsWith(MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr))).empty());
    if (std::string(failure.name) != "last band's buffer") {
        EXPECT_THAT(OceanMessages(), IsEmpty());
        EXPECT_THAT(TakeLayerErrors(), IsEmpty());
    }
    TakeLayerErrors();
}

INSTANTIATE_TEST_SUITE_P(Failures, DX9FailureTest, ::testing::ValuesIn(kFailures));
