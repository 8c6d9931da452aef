// Decals and god rays on Direct3D 9: a decal's box drawn from inside and
// outside, its rotation and placement, visible lists per camera, the
// decal manager's need of pixel shader 3.0; the god-ray lattice and its
// additive draw under water.
#include "d3d9/base/ResourcesDirectX9.h"
#include "decals/DecalDrawParameters.h"
#include "d3d9/decals/DecalManagerDirectX9.h"
#include "d3d9/godrays/GodRaysDirectX9.h"
#include "d3d9/grid/ProjectedGridDirectX9.h"
#include "support/DX9OceanScene.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Decal.h>
#include <Marova/Vector4.h>

#include "water/WaterModel.h"

#include <cmath>

using namespace Marova;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Converts through the same float matrix type that effects take, row by row, so that expected
// matrices can be compared for exact equality.
std::vector<float> Floats(const Matrix4& m)
{
    const D3DXMATRIX floats = ToD3DXMatrix(m);
    return std::vector<float>(&floats.m[0][0], &floats.m[0][0] + 16);
}

} // namespace

// A scene with one decal of size 10 centred at (0, 0, -60), using a texture the fixture owns.
class DX9DecalsTest : public MarovaTest::DX9OceanScene {
protected:
    void SetUp() override
    {
        DX9OceanScene::SetUp();
        ASSERT_TRUE(InitializeEnvironment());
        ASSERT_TRUE(CreateOcean());
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        decal = ocean->AddDecal(reinterpret_cast<std::uint64_t>(texture), 10.0, Vector3(0, 0, -60));
        ASSERT_NE(decal, nullptr);
        manager = static_cast<DecalManagerDirectX9*>(ocean->GetDecalManager());
    }
    void TearDown() override
    {
        // The ocean goes first, while the texture its decal uses and the device still exist.
        delete ocean;
        ocean = nullptr;
        if (texture) texture->Release();
        DX9OceanScene::TearDown();
    }
    IDirect3DTexture9* texture = nullptr;
    Decal* decal = nullptr;
    DecalManagerDirectX9* manager = nullptr;
};

// Outside, the box is drawn with culling and the depth test. Inside, the near faces are behind the
// eye, so the far ones have to be drawn, and a depth test could reject those against nearer water.
// The inside eye is 2 above and 2 in front of the centre, well within a box of size 10.
TEST_F(DX9DecalsTest, FromInsideTheBoxNeitherCullingNorTheDepthTest)
{
    struct Case {
        const char* name;
        Vector3 eye;
        DWORD cull;
        DWORD depthTest;
    };
    for (const Case& c : {Case{"outside", Vector3(0, 20, 0), D3DCULL_CW, D3DZB_TRUE},
                          Case{"inside", Vector3(0, 2, -58), D3DCULL_NONE, D3DZB_FALSE}}) {
        SCOPED_TRACE(c.name);
        LookFrom(c.eye, Vector3(0, -0.5, -1), Vector3(0, 1, 0));
        // Drops the commands logged so far, so the count below covers this frame alone.
        D3D9Test::ClearLog(device);
        DrawFrame(1.0);
        const std::vector<D3D9Test::DrawCall> draws = DrawsWith(MarovaTest::EffectOf(manager->GetShader(nullptr, nullptr)));
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].state.renderStates[D3DRS_CULLMODE], c.cull);
        EXPECT_EQ(draws[0].state.renderStates[D3DRS_ZENABLE], c.depthTest);
        EXPECT_EQ(draws[0].state.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
        EXPECT_EQ(draws[0].state.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
        // Six faces of two triangles each.
        EXPECT_EQ(draws[0].primitiveCount, 12u);
        const D3D9Test::EffectValues& values = *draws[0].effect;
        EXPECT_EQ(values.Texture("decalTexture"), texture);
        EXPECT_NE(values.Texture("depthTexture"), nullptr) << "the grid's depth pass ran";
        // Depth textures are kept per context and camera, so the lookup must use the pair the
        // frame was drawn with.
        EXPECT_EQ(values.Texture("depthTexture"),
                  reinterpret_cast<IDirect3DBaseTexture9*>(ocean->GetProjectedGrid()->GetDepthTexture(nullptr, camera)));
        EXPECT_THAT(values.Values("viewport"), ElementsAre(0.0f, 0.0f, 640.0f, 480.0f));
        EXPECT_THAT(values.Values("depthRange"), ElementsAre(-1.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(values.Float("depthOffset"), -0.001f);
        // The box's centre lands where the decal's position does.
        const std::vector<float> m = values.Values("mvProj");
        Matrix4 mvProj;
        // Rebuilds the matrix from its 16 floats row by row: value 7 goes to row 1, column 3.
        for (int i = 0; i < 16; ++i) mvProj.elem[i / 4][i % 4] = m[static_cast<std::size_t>(i)];
        const Vector4 centre = Vector4(0, 0, 0, 1).MultiplyMatrix(mvProj);
        const Vector4 expected =
            Vector4(0, 0, -60, 1).MultiplyMatrix(camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix()));
        // Only x and y are compared, after the division by w. The tolerance allows for the
        // effect's matrix having been rounded to floats.
        EXPECT_NEAR(centre.x / centre.w, expected.x / expected.w, 1e-4);
        EXPECT_NEAR(centre.y / centre.w, expected.y / expected.w, 1e-4);
    }
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

// Two cameras start with the same view, then one turns to face +z while the decal lies at z = -60.
// Each must get its own answer.
TEST_F(DX9DecalsTest, EachCameraKeepsItsOwnVisibleDecals)
{
    Camera away(FLAT_YUP);
    // Copied before LookFrom below, so this camera keeps the view towards the decal.
    away.SetCameraMatrix(&camera->GetModelviewMatrix().elem[0][0]);
    away.SetProjectionMatrix(&camera->GetProjectionMatrix().elem[0][0]);
    LookFrom(Vector3(0, 20, 0), Vector3(0, -0.3, 1), Vector3(0, 1, 0));  // the default camera turns its back
    EXPECT_TRUE(manager->UpdateVisibleDecals(nullptr, &away));
    EXPECT_FALSE(manager->UpdateVisibleDecals(nullptr, camera));
    // Asked after both updates, so a list shared by the cameras would show here as the second
    // result replacing the first.
    EXPECT_TRUE(manager->HasVisibleDecals(nullptr, &away));
    EXPECT_FALSE(manager->HasVisibleDecals(nullptr, camera));
}

// Calls the manager directly, since a whole frame would log the ocean's own commands as well.
TEST_F(DX9DecalsTest, AManagerWithoutDecalsDrawsNothing)
{
    ocean->RemoveDecal(decal);
    IDirect3DTexture9* depth = nullptr;
    // A real depth texture is supplied so that the missing decals, not a missing input, are the
    // reason nothing is drawn.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &depth, nullptr), D3D_OK);
    D3D9Test::ClearLog(device);
    device->BeginScene();
    manager->Draw(reinterpret_cast<std::uint64_t>(depth), nullptr, camera);
    device->EndScene();
    // Even a state change would appear between the two names, so the manager must return before it
    // touches the device.
    EXPECT_THAT(D3D9Test::CommandNames(device), ElementsAre("BeginScene", "EndScene"));
    depth->Release();
}

using DX9DecalManagerTest = MarovaTest::DX9OceanScene;

// In a round Z-up world at 0.5 rad of latitude and longitude the local frame
// is turned against the world's axes: the decal effect gets the matrices the
// core works out, whose box is stretched along the local east and north
// (once, this renderer stretched it along the world's axes instead).
TEST_F(DX9DecalManagerTest, InATurnedBasisTheBoxIsStretchedInTheLocalFrame)
{
    ASSERT_TRUE(InitializeEnvironment(DIRECTX9, SPHERICAL_ZUP));
    ASSERT_TRUE(CreateOcean());
    const double r = 6371009.0;  // the round world's default radius
    // A point at latitude and longitude 0.5: the direction is about (0.770, 0.421, 0.479), of unit
    // length, so the foot lies on the sphere.
    const Vector3 foot = Vector3(std::cos(0.5) * std::cos(0.5), std::cos(0.5) * std::sin(0.5), std::sin(0.5)) * r;
    Vector3 up, east, north;
    environment->GetLocalBasis(foot, up, east, north);
    // Looks straight down from 100 above the foot. North serves as the view's up vector because
    // the local up is parallel to the line of sight.
    LookFrom(foot + up * 100.0, -up, north);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    Decal* decal = ocean->AddDecal(reinterpret_cast<std::uint64_t>(texture), 30.0, foot);
    ASSERT_NE(decal, nullptr);
    // Unequal scales make the axes distinguishable; with equal ones, a stretch along the wrong
    // axes could go unnoticed.
    decal->SetScale(2.0f, 0.5f);
    decal->SetRotation(0.5);
    DrawFrame(1.0);

    DecalManager* manager = ocean->GetDecalManager();
    const std::vector<D3D9Test::DrawCall> draws = DrawsWith(MarovaTest::EffectOf(manager->GetShader(nullptr, nullptr)));
    ASSERT_EQ(draws.size(), 1u);
    // Computed with the camera and decal unchanged since the frame, so the matrices must match
    // exactly and not just closely.
    const DecalDrawParameters expected = ComputeDecalDrawParameters(*manager, *decal, *camera);
    EXPECT_EQ(draws[0].effect->Values("mvProj"), Floats(expected.mvProj));
    EXPECT_EQ(draws[0].effect->Values("decalMatrix"), Floats(expected.decalMatrix));
    EXPECT_THAT(OceanMessages(), IsEmpty());
    // The decal is removed before the texture it refers to is released.
    ocean->RemoveDecal(decal);
    texture->Release();
}

// On a device limited to pixel shader 2.0 the ocean is still created, but without a decal manager
// and with a single message.
TEST_F(DX9DecalManagerTest, DecalsNeedPixelShader3)
{
    D3D9Test::DeviceOptions options;
    options.adapter.pixelShaderVersion = D3DPS_VERSION(2, 0);
    // The device must be replaced before the environment is initialized on it.
    Recreate(options);
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    EXPECT_EQ(ocean->GetDecalManager(), nullptr);
    EXPECT_THAT(OceanMessages(), ElementsAre("Failed to initialize the decal manager."));
    // Nothing is checked afterwards: the frame only has to get through without a decal manager.
    DrawFrame(1.0);
}

// An n x n grid is stored twice, at the surface and at the depth, giving 2n² vertices. Quads of
// six indices form n(n-1) row curtains, as many column curtains and (n-1)² surface cells. For n =
// 3 that is 6 + 6 + 4 = 16 quads or 96 indices; for n = 2 it is 2 + 2 + 1 = 5 quads or 30.
TEST(GodRayLatticeDX9, SheetsHangFromTheSurfaceToTheDepth)
{
    struct Case {
        int n;
        std::size_t vertices;
        std::size_t indices;
    };
    for (const Case& c : {Case{3, 18, 96}, Case{2, 8, 30}}) {
        SCOPED_TRACE(c.n);
        const std::vector<float> vertices = GodRayLatticeVertices(c.n, 30.0f);
        const std::vector<std::uint32_t> indices = GodRayLatticeIndices(c.n);
        EXPECT_EQ(vertices.size(), c.vertices * 4);
        EXPECT_EQ(indices.size(), c.indices);
        // Asserted rather than expected, so one bad index stops the test instead of repeating the
        // failure for the rest.
        for (std::uint32_t index : indices) ASSERT_LT(index, c.vertices);
    }
    const std::vector<float> vertices = GodRayLatticeVertices(3, 30.0f);
    // Four floats per vertex, the last being the depth. The second vertex differs from the first
    // in z, so z runs fastest.
    EXPECT_THAT(std::vector<float>(vertices.begin(), vertices.begin() + 8), ElementsAre(-1, 0, -1, 0, -1, 0, 0, 0));
    // Vertex 9, which is n², is the lower partner of vertex 0: the same position with depth 30.
    EXPECT_THAT(std::vector<float>(vertices.begin() + 9 * 4, vertices.begin() + 10 * 4), ElementsAre(-1, 0, -1, 30));
    const std::vector<std::uint32_t> indices = GodRayLatticeIndices(3);
    // The first row curtain joins surface vertices 0 and 1 to 9 and 10 below them.
    EXPECT_THAT(std::vector<std::uint32_t>(indices.begin(), indices.begin() + 6), ElementsAre(0, 9, 1, 9, 10, 1));
    // The first column curtain, then the first surface cell.
    EXPECT_THAT(std::vector<std::uint32_t>(indices.begin() + 36, indices.begin() + 42), ElementsAre(0, 3, 12, 0, 12, 9));
    // The surface cells start at 72, after two sets of six curtains with six indices each.
    EXPECT_THAT(std::vector<std::uint32_t>(indices.begin() + 72, indices.begin() + 78), ElementsAre(0, 1, 3, 1, 4, 3));
}

using DX9GodRaysTest = MarovaTest::DX9OceanScene;

// Checks the lattice as the device receives it: the index buffer's contents, then the one draw
// made with the eye at y = -10.
TEST_F(DX9GodRaysTest, UnderWaterTheLatticeIsAddedWithTheWaterModelsTextures)
{
    ASSERT_TRUE(InitializeEnvironment());
    // Set before the ocean is created, so that the rays' index buffer is built for n = 3, as
    // checked below.
    Configuration::Set("god-rays-mesh-dimension", "3");
    ASSERT_TRUE(CreateOcean());
    ocean->EnableGodRays(true);
    auto* rays = static_cast<GodRaysDirectX9*>(ocean->GetGodRays());
    EXPECT_EQ(D3D9Test::ReadAs<std::uint32_t>(rays->GetIndexBuffer()), GodRayLatticeIndices(3));
    LookFrom(Vector3(0, -10, 0), Vector3(0, 0.3, -1), Vector3(0, 1, 0));
    DrawFrame(1.0);
    const std::vector<D3D9Test::DrawCall> draws = DrawsWith(MarovaTest::EffectOf(rays->GetShader(nullptr, nullptr)));
    ASSERT_EQ(draws.size(), 1u);
    const D3D9Test::DrawCall& draw = draws[0];
    // The 96 indices for n = 3 make 32 triangles over 18 vertices.
    EXPECT_EQ(draw.primitiveCount, 32u);
    EXPECT_EQ(draw.numVertices, 18u);
    // The sheets add their light to what is already drawn, are not hidden by depth, and show from
    // both sides because nothing is culled.
    EXPECT_EQ(draw.state.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(draw.state.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(draw.state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    void* slopeFoam = nullptr;
    void* displacement = nullptr;
    // The draw must have used the water model's own textures, so the pointers are compared rather
    // than the contents.
    ocean->GetWaterModel()->GetTextures(slopeFoam, displacement);
    EXPECT_EQ(draw.effect->Texture("slopeFoamMap"), slopeFoam);
    EXPECT_EQ(draw.effect->Texture("displacementMap"), displacement);
    EXPECT_EQ(draw.effect->Float("visibility"), static_cast<float>(environment->GetBelowWaterVisibility()));
    // Only the sign is checked here; the exact spacing is left open.
    EXPECT_GT(draw.effect->Float("spacing"), 0.0f);
    EXPECT_THAT(OceanMessages(), IsEmpty());
}
