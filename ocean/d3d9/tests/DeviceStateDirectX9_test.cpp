// The device state around ocean draws: the defaults every draw starts from,
// the stack of saved states, and the host's state given back whole, row by
// row, whatever the ocean drew.
#include "d3d9/grid/ProjectedGridDirectX9.h"
#include "support/DX9OceanScene.h"

#include <Marova/Configuration.h>
#include <Marova/Decal.h>

#include "decals/DecalManager.h"
#include "godrays/GodRays.h"
#include "particles/SprayManager.h"

#include <cstring>

using namespace Marova;
using MarovaTest::EffectOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// SetRenderState takes a DWORD even for float states, so the float's bit pattern is passed
// unchanged: 1.0f becomes 0x3F800000, not 1. The copy avoids reading a float through an integer
// pointer.
DWORD Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Host settings far from every default: each render state and stage state
// at a value of its own, textures, streams, a declaration and a viewport.
void UnsettleDevice(IDirect3DDevice9* device)
{
    // One counter runs through render, stage and sampler states, so the first value written is
    // 1001 and no two settings share one. A value restored to the wrong row or stage therefore
    // shows up as a difference.
    DWORD n = 1000;
    for (DWORD state : D3D9Test::RenderStates()) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), ++n);
    // These 18 types for 8 stages take 144 values. The check in the first test walks the same
    // list, so a type added to one belongs in the other.
    for (DWORD stage = 0; stage < 8; ++stage)
        for (DWORD type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28, 32})
            device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), ++n);
    for (DWORD sampler = 0; sampler < 16; ++sampler) device->SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, ++n);
    D3DMATRIX world{};
    // All other elements stay zero, so the matrix is far from the identity and a reset of the
    // world transform can be seen.
    world.m[0][0] = 2.0f;
    device->SetTransform(D3DTS_WORLD, &world);
    const D3DVIEWPORT9 viewport = {5, 6, 300, 200, 0.1f, 0.9f};
    device->SetViewport(&viewport);
}

} // namespace

using DX9DeviceStateTest = MarovaTest::DX9OceanScene;

TEST_F(DX9DeviceStateTest, SetDefaultStateWritesTheTableAndLeavesTheRestAlone)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    UnsettleDevice(device);
    // Captured after the device is unsettled and before the defaults are written; the rows the
    // ocean must not touch are compared with this copy.
    const D3D9Test::DeviceState host = D3D9Test::CaptureState(device);
    ASSERT_TRUE(ocean->GetProjectedGrid()->SetDefaultState(nullptr));
    const D3D9Test::DeviceState state = D3D9Test::CaptureState(device);

    // Float states are listed through Bits. The two depth bias rows are float states as well, but
    // 0.0f has all bits zero, so a plain 0 is the same value.
    const std::map<DWORD, DWORD> renderStates = {
        {D3DRS_ZENABLE, TRUE}, {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_LASTPIXEL, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_DITHERENABLE, FALSE}, {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_FOGENABLE, FALSE},
        {D3DRS_SPECULARENABLE, FALSE}, {D3DRS_FOGCOLOR, 0}, {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
        {D3DRS_FOGSTART, Bits(0.0f)}, {D3DRS_FOGEND, Bits(1.0f)}, {D3DRS_FOGDENSITY, Bits(1.0f)},
        {D3DRS_RANGEFOGENABLE, FALSE}, {D3DRS_STENCILENABLE, FALSE}, {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILREF, 0},
        {D3DRS_STENCILMASK, 0xFFFFFFFF}, {D3DRS_STENCILWRITEMASK, 0x00FFFFFF}, {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_WRAP0, 0}, {D3DRS_WRAP1, 0}, {D3DRS_WRAP2, 0}, {D3DRS_WRAP3, 0}, {D3DRS_WRAP4, 0}, {D3DRS_WRAP5, 0},
        {D3DRS_WRAP6, 0}, {D3DRS_WRAP7, 0}, {D3DRS_CLIPPING, TRUE}, {D3DRS_LIGHTING, TRUE},
        {D3DRS_FOGVERTEXMODE, D3DFOG_NONE}, {D3DRS_COLORVERTEX, TRUE}, {D3DRS_LOCALVIEWER, TRUE},
        {D3DRS_NORMALIZENORMALS, FALSE}, {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL}, {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
        {D3DRS_CLIPPLANEENABLE, 0}, {D3DRS_POINTSIZE_MIN, Bits(1.0f)}, {D3DRS_POINTSPRITEENABLE, FALSE},
        {D3DRS_POINTSCALEENABLE, FALSE}, {D3DRS_POINTSCALE_A, Bits(1.0f)}, {D3DRS_POINTSCALE_B, Bits(0.0f)},
        {D3DRS_POINTSCALE_C, Bits(0.0f)}, {D3DRS_MULTISAMPLEANTIALIAS, TRUE}, {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
        {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE}, {D3DRS_POINTSIZE_MAX, Bits(64.0f)},
        {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE}, {D3DRS_COLORWRITEENABLE, 0xF}, {D3DRS_TWEENFACTOR, Bits(0.0f)},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD}, {D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC},
        {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR}, {D3DRS_SCISSORTESTENABLE, FALSE}, {D3DRS_SLOPESCALEDEPTHBIAS, 0},
        {D3DRS_ANTIALIASEDLINEENABLE, FALSE}, {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
        {D3DRS_TWOSIDEDSTENCILMODE, FALSE}, {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_COLORWRITEENABLE1, 0xF}, {D3DRS_COLORWRITEENABLE2, 0xF}, {D3DRS_COLORWRITEENABLE3, 0xF},
        {D3DRS_BLENDFACTOR, 0xFFFFFFFF}, {D3DRS_SRGBWRITEENABLE, 0}, {D3DRS_DEPTHBIAS, 0},
        {D3DRS_SEPARATEALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO}, {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD}};
    // Walks every state the layer knows, not just those in the table, so a write to a state
    // outside it is caught too: such a row must still hold the host's value.
    for (DWORD row : D3D9Test::RenderStates()) {
        SCOPED_TRACE(D3D9Test::RenderStateName(row));
        auto expected = renderStates.find(row);
        // STENCILPASS, CCW_STENCILPASS, AMBIENT, POINTSIZE, WRAP8 to 15 and the rest are the host's.
        EXPECT_EQ(state.renderStates[row], expected != renderStates.end() ? expected->second : host.renderStates[row]);
    }
    // A map drops repeated keys silently, so the count catches a row entered twice. The failure
    // tests rely on the same number when they make the 85th SetRenderState call fail.
    EXPECT_EQ(renderStates.size(), 84u) << "the rows of the table";
    // The same 16 values are expected in all eight stages. Of the 18 types checked,
    // D3DTSS_TEXCOORDINDEX (11) and D3DTSS_CONSTANT (32) are not listed and must keep what the
    // host set.
    const std::map<DWORD, DWORD> stageStates = {
        {D3DTSS_COLOROP, D3DTOP_DISABLE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_CURRENT},
        {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {D3DTSS_ALPHAARG1, D3DTA_DIFFUSE}, {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {D3DTSS_BUMPENVMAT00, 0}, {D3DTSS_BUMPENVMAT01, 0}, {D3DTSS_BUMPENVMAT10, 0}, {D3DTSS_BUMPENVMAT11, 0},
        {D3DTSS_BUMPENVLSCALE, 0}, {D3DTSS_BUMPENVLOFFSET, 0}, {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
        {D3DTSS_COLORARG0, D3DTA_CURRENT}, {D3DTSS_ALPHAARG0, D3DTA_CURRENT}, {D3DTSS_RESULTARG, D3DTA_CURRENT}};
    for (int stage = 0; stage < 8; ++stage)
        for (DWORD type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28, 32}) {
            auto expected = stageStates.find(type);
            EXPECT_EQ(state.textureStageStates[stage][type],
                      expected != stageStates.end() ? expected->second : host.textureStageStates[stage][type])
                << "stage " << stage << " type " << type;
        }
    // The captured state has no entry for a transform that is the identity, so a count of zero is
    // how the reset shows.
    EXPECT_EQ(state.transforms.count(D3DTS_WORLD), 0u) << "the world transform is the identity";
    EXPECT_EQ(state.vertexShader, nullptr);
    EXPECT_EQ(state.pixelShader, nullptr);
    for (int sampler = 0; sampler < 16; ++sampler)
        EXPECT_EQ(state.samplerStates[sampler][D3DSAMP_MIPMAPLODBIAS], host.samplerStates[sampler][D3DSAMP_MIPMAPLODBIAS]);
}

TEST_F(DX9DeviceStateTest, PushedStatesComeBackInReverseOrder)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    ProjectedGrid* grid = ocean->GetProjectedGrid();
    const D3D9Test::DeviceState initial = D3D9Test::CaptureState(device);
    // Popping with nothing saved counts as success, changes no state and logs nothing; the exact
    // message list at the end of the test would show a line from here.
    EXPECT_TRUE(grid->PopState(nullptr)) << "an empty stack";
    EXPECT_EQ(D3D9Test::CaptureState(device), initial);

    // The cull mode goes from the initial value to NONE to CW, with a save before each change. The
    // first pop brings back NONE and the second the initial value, which a queue or a single saved
    // slot would get wrong.
    ASSERT_TRUE(grid->PushState(nullptr));
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_TRUE(grid->PushState(nullptr));
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    ASSERT_TRUE(grid->PopState(nullptr));
    EXPECT_EQ(D3D9Test::CaptureState(device).renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    ASSERT_TRUE(grid->PopState(nullptr));
    EXPECT_EQ(D3D9Test::CaptureState(device), initial);
    // Each pop releases the block it applied, so an even number of pushes and pops leaves none
    // alive.
    EXPECT_EQ(D3D9Test::LiveObjectCount(device, "IDirect3DStateBlock9"), 0u);

    {
        D3DTest::ScopedFailure failure("IDirect3DDevice9::CreateStateBlock");
        EXPECT_FALSE(grid->PushState(nullptr));
    }
    ASSERT_TRUE(grid->PushState(nullptr));
    {
        // The push before this succeeded, so a block is waiting. A failed Apply makes PopState
        // return false, but the block is released all the same and does not pile up.
        D3DTest::ScopedFailure failure("IDirect3DStateBlock9::Apply");
        EXPECT_FALSE(grid->PopState(nullptr));
    }
    EXPECT_EQ(D3D9Test::LiveObjectCount(device, "IDirect3DStateBlock9"), 0u) << "released also when Apply failed";
    EXPECT_THAT(OceanMessages(), ElementsAre("Failed to create DX9 state block.", "Failed to apply state block."));
}

TEST_F(DX9DeviceStateTest, TheHostsStateComesBackWholeAfterEveryKindOfOceanDraw)
{
    ASSERT_TRUE(InitializeEnvironment());
    Configuration::Set("fft-enable-spray", "yes");
    // With the switch at altitude 10, the view from height 20 draws the grid, and those from 5 and
    // -10 draw the mesh with the patch effect.
    Configuration::Set("use-mesh", "yes");
    Configuration::Set("mesh-switch-altitude", "10");
    ASSERT_TRUE(CreateOcean());
    ocean->EnableGodRays(true);
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    ID3DXEffect* decalEffect = EffectOf(ocean->GetDecalManager()->GetShader(nullptr, nullptr));
    ID3DXEffect* particleEffect = EffectOf(ocean->GetSprayManager()->GetParticleShader(nullptr, nullptr));
    ID3DXEffect* godRaysEffect = EffectOf(ocean->GetGodRays()->GetShader(nullptr, nullptr));
    IDirect3DTexture9* decalTexture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &decalTexture, nullptr), D3D_OK);
    ASSERT_NE(ocean->AddDecal(reinterpret_cast<std::uint64_t>(decalTexture), 10.0, Vector3(0, 0, -60)), nullptr);
    // Comes after the ocean and the decal are made, so the copy below is what the host has set
    // when the first frame begins.
    UnsettleDevice(device);
    const D3D9Test::DeviceState host = D3D9Test::CaptureState(device);

    // Each view names two effects that must appear in its frame, so a frame that drew nothing
    // cannot pass merely by leaving the state alone.
    struct View {
        const char* name;
        Vector3 eye;
        Vector3 forward;
        ID3DXEffect* water;  // grid or patch effect
        ID3DXEffect* more;   // what else must have drawn
    };
    for (const View& view :
         {View{"above: grid, its depth pass, decals, sprays", Vector3(0, 20, 0), Vector3(0, -0.3, -1),
               grid->GetGridEffect(), particleEffect},
          View{"near the surface: the mesh", Vector3(0, 5, 0), Vector3(0, -0.3, -1), grid->GetPatchEffect(), decalEffect},
          View{"under water: the god rays", Vector3(0, -10, 0), Vector3(0, 0.3, -1), grid->GetPatchEffect(),
               godRaysEffect}}) {
        SCOPED_TRACE(view.name);
        LookFrom(view.eye, view.forward, Vector3(0, 1, 0));
        // Empties the log so that the two draw checks below see this view's frame alone.
        D3D9Test::ClearLog(device);
        DrawFrame(2.0, true);
        // The host's state was captured once, before the loop, so a setting left behind by one
        // view would also show in the views after it.
        EXPECT_THAT(D3D9Test::Differences(D3D9Test::CaptureState(device), host), IsEmpty());
        EXPECT_FALSE(DrawsWith(view.water).empty());
        EXPECT_FALSE(DrawsWith(view.more).empty());
    }
    // The log was last cleared for the underwater view, so this asks for decal draws in that
    // frame, where the loop itself checked the water and the god rays.
    EXPECT_FALSE(DrawsWith(decalEffect).empty());
    EXPECT_THAT(OceanMessages(), IsEmpty());
    // Every state saved during the three frames was popped again; one left over would mean a push
    // without its pop.
    EXPECT_EQ(static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid())->GetSavedStateCount(), 0u);
    // The ocean is deleted before the texture its decal uses is released, and the pointer is
    // cleared for the base teardown.
    delete ocean;
    ocean = nullptr;
    decalTexture->Release();
}
