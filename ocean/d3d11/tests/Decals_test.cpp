// Decals on Direct3D 11: each box with its states, drawn after the grid's
// depth pass with the per-camera and per-decal values, from outside and
// from inside its volume.
#include "support/DirectX11Ocean.h"

#include "decals/DecalDrawParameters.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/decals/DecalDirectX11.h"
#include "d3d11/decals/DecalManagerDirectX11.h"
#include "d3d11/decals/DecalsFXContainerDirectX11.h"
#include "d3d11/grid/ProjectedGridDirectX11.h"

#include <Marova/Configuration.h>
#include <Marova/Decal.h>

#include <cmath>

using namespace MarovaTest;
using Marova::DecalDirectX11;
using Marova::DecalManagerDirectX11;

namespace {

// Fixture with an ocean, its decal manager and one texture view that the added decals share. The
// manager belongs to the ocean; the texture and view belong to the fixture and are released in
// TearDown.
class DecalsTest : public DirectX11OceanTest {
protected:
    // Returns void because the ASSERT macros require it. The coordinate system is a parameter
    // since it must be fixed when the environment is initialised, before the ocean is built.
    void SetUpOcean(Marova::CoordinateSystem system = Marova::FLAT_ZUP)
    {
        ASSERT_TRUE(InitializeEnvironment(system));
        ASSERT_TRUE(CreateOcean());
        manager = static_cast<DecalManagerDirectX11*>(ocean->GetDecalManager());
        ASSERT_NE(manager, nullptr);
        texture = MakeTexture(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
        ASSERT_EQ(device->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    }

    DecalDirectX11* AddDecal(const Marova::Vector3& position, double size = 40.0)
    {
        return static_cast<DecalDirectX11*>(ocean->AddDecal(Marova::AsTextureHandle(view), size, position));
    }

    void TearDown() override
    {
        // The ocean goes first because its decals use the view, and the base's TearDown comes
        // last, after the objects made from its device are released.
        DeleteOcean();
        if (view) view->Release();
        if (texture) texture->Release();
        DirectX11OceanTest::TearDown();
    }

    DecalManagerDirectX11* manager = nullptr;
    ID3D11Texture2D* texture = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
};

// Rounds a double matrix to float with the core's own conversion, so that values read back from an
// effect can be compared exactly.
std::vector<float> Floats(const Marova::Matrix4& m)
{
    const Marova::FloatMatrix floats = Marova::ToFloatMatrix(m);
    return std::vector<float>(floats.begin(), floats.end());
}

} // namespace

TEST_F(DecalsTest, EachDecalHasItsBoxAndItsSixStates)
{
    SetUpOcean();
    DecalDirectX11* decal = AddDecal(Marova::Vector3(0, 300, 0));
    ASSERT_TRUE(decal->IsComplete());
    float corners[8][4];
    Marova::DecalVolume::GetCorners(corners, decal->GetFootprintVolume(), decal->GetVolumeScale());
    // Eight corners of four floats give the 32 values, in the same order as the core's GetCorners.
    const std::vector<float> box = D3D11Test::ReadAs<float>(decal->GetVertexBuffer());
    ASSERT_EQ(box.size(), 32u);
    EXPECT_EQ(box, std::vector<float>(&corners[0][0], &corners[0][0] + 32));
    // Vertex 1 starts at float 4, and in the flat Z-up world east is x: a size of 40 puts it at 40
    // / 2 = 20.
    EXPECT_EQ(box[4 + 0], 20.0f) << "corner 1 lies half the size along east";
    EXPECT_EQ(D3D11Test::ReadAs<std::uint32_t>(decal->GetIndexBuffer()),
              std::vector<std::uint32_t>(std::begin(DecalDirectX11::kBoxIndices), std::end(DecalDirectX11::kBoxIndices)));

    D3D11_DEPTH_STENCIL_DESC depth;
    // The argument of GetDepthState and GetRasterizerState tells whether the camera is outside the
    // volume. Outside, the box is tested against the scene's depth but never writes it; inside,
    // the test is off, because the near faces lie behind the camera and the far ones may be hidden
    // by the scene.
    decal->GetDepthState(true)->GetDesc(&depth);
    EXPECT_TRUE(depth.DepthEnable);
    EXPECT_EQ(depth.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ZERO);
    EXPECT_EQ(depth.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
    decal->GetDepthState(false)->GetDesc(&depth);
    EXPECT_FALSE(depth.DepthEnable);
    D3D11_RASTERIZER_DESC raster;
    decal->GetRasterizerState(true)->GetDesc(&raster);
    // Culling back faces of a convex box leaves one layer, so a pixel is blended once when seen
    // from outside.
    EXPECT_EQ(raster.CullMode, D3D11_CULL_BACK);
    EXPECT_TRUE(raster.FrontCounterClockwise);
    decal->GetRasterizerState(false)->GetDesc(&raster);
    EXPECT_EQ(raster.CullMode, D3D11_CULL_NONE);
    D3D11_BLEND_DESC blend;
    decal->GetBlendState(true)->GetDesc(&blend);
    // True selects additive blending, false ordinary alpha blending. Slot 7 is the last of
    // Direct3D 11's eight targets, so this checks that the description is filled beyond slot 0.
    EXPECT_EQ(blend.RenderTarget[7].DestBlend, D3D11_BLEND_ONE);
    decal->GetBlendState(false)->GetDesc(&blend);
    EXPECT_EQ(blend.RenderTarget[7].DestBlend, D3D11_BLEND_INV_SRC_ALPHA);
}

TEST_F(DecalsTest, AVisibleDecalIsDrawnOverTheGridsDepthWithTheCamerasAndItsOwnValues)
{
    SetUpOcean();
    BindHostTargets();
    environment->SetAboveWaterVisibility(3000.0, 0.1, 0.2, 0.3);
    DecalDirectX11* decal = AddDecal(Marova::Vector3(0, 300, 0));
    decal->SetAlpha(0.6f);
    Marova::Camera* camera = environment->GetDefaultCamera();
    DrawOcean(1.0);

    const std::vector<D3D11Test::DrawCall> grid = DrawsWith("flat-fft.fx");
    // A visible decal costs a second draw of the grid, for the depth texture that the decal's
    // shader reads; without decals the grid is drawn once.
    ASSERT_EQ(grid.size(), 2u) << "the sea and its depth";
    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("decal.fx");
    ASSERT_EQ(draws.size(), 1u) << messages.DebugText();
    const D3D11Test::DrawCall& draw = draws[0];
    // Six faces of two triangles with three indices each make 36.
    EXPECT_EQ(draw.indexCount, 36u);
    EXPECT_EQ(draw.state.topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(draw.state.vertexBuffers[0], decal->GetVertexBuffer());
    EXPECT_EQ(draw.state.rasterizerState, decal->GetRasterizerState(true));
    EXPECT_EQ(draw.state.depthStencilState, decal->GetDepthState(true));
    EXPECT_EQ(draw.state.blendState, decal->GetBlendState(false));
    EXPECT_EQ(draw.state.renderTargets[0], colorView) << "drawn into the host's target again";

    const D3D11Test::EffectValues& values = *draw.effect;
    // The depth must be that of this same camera, since the grid keeps its depth texture per
    // context and camera.
    EXPECT_EQ(values.Resource("depthTexture"),
              Marova::AsShaderResourceView(ocean->GetProjectedGrid()->GetDepthTexture(nullptr, camera)));
    EXPECT_EQ(values.Resource("decalTexture"), view);
    Marova::Matrix4 modelview = camera->GetModelviewMatrix();
    // With row vectors the translation sits in row 3. Clearing it leaves the rotation, so the
    // expected inverseView carries no camera position; GetDecalMatrix below is given that position
    // instead.
    modelview.elem[3][0] = modelview.elem[3][1] = modelview.elem[3][2] = 0.0;
    Marova::Matrix4 inverseView;
    modelview.Inverse(inverseView, 1e-12);
    EXPECT_EQ(values.Values("inverseView"), Floats(inverseView));
    EXPECT_EQ(values.Values("projMatrix"), Floats(camera->GetProjectionMatrix()));
    // The camera has no viewport of its own: the context's viewport 0.
    EXPECT_EQ(values.Values("viewport"), (std::vector<float>{0, 0, float(kWidth), float(kHeight)}));
    EXPECT_EQ(values.Values("inverseViewport"), (std::vector<float>{1.0f / kWidth, 1.0f / kHeight, 0, 1}));
    EXPECT_FLOAT_EQ(values.Float("depthOffset"), -0.001f);
    EXPECT_EQ(values.Values("depthRange"), (std::vector<float>{-1, 1, 0, 1}));
    // The visibility of 3000 set above gives a density of 3.912 / 3000, about 0.0013.
    EXPECT_FLOAT_EQ(values.Float("fogDensity"), 3.912f / 3000.0f);
    EXPECT_FLOAT_EQ(values.Float("alpha"), 0.6f);
    Marova::Matrix4 decalMatrix;
    decal->GetDecalMatrix(decalMatrix, camera->GetPosition());
    EXPECT_EQ(values.Values("decalMatrix"), Floats(decalMatrix));

    // A viewport set on the environment takes precedence over the one bound to the context.
    environment->SetViewport(2, 4, 32, 16);
    // Without clearing the log the first frame's decal would be found again and the count below
    // would be 2.
    D3D11Test::ClearLog(context);
    DrawOcean(1.5);
    const std::vector<D3D11Test::DrawCall> again = DrawsWith("decal.fx");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].effect->Values("viewport"), (std::vector<float>{2, 4, 32, 16}));
}

TEST_F(DecalsTest, FromInsideItsVolumeTheBoxIsNeitherCulledNorDepthTested)
{
    SetUpOcean();
    BindHostTargets();
    // Set before AddDecal, which builds the box. With a size of 200 the box reaches 100 to each
    // side of the origin and 50 up and down, and the default camera has to lie within it for this
    // test to apply.
    Marova::Configuration::Set("decal-volume-height", "100");
    DecalDirectX11* decal = AddDecal(Marova::Vector3(0, 0, 0), 200.0);
    DrawOcean(1.0);
    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("decal.fx");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].state.rasterizerState, decal->GetRasterizerState(false));
    EXPECT_EQ(draws[0].state.depthStencilState, decal->GetDepthState(false));
}

TEST_F(DecalsTest, TheBoxIsStretchedAlongTheLocalEastAndNorthAndTurnedAboutUp)
{
    // On a round earth the local frame is no world axis: the stretch must
    // happen in the local frame.
    SetUpOcean(Marova::WGS84_ZUP);
    const double r = 6378137.0;
    // A point at latitude 0.6 and longitude 0.3 rad, away from the equator and the poles, so that
    // up, east and north are all oblique to the world's axes.
    const Marova::Vector3 foot(r * std::cos(0.6) * std::cos(0.3), r * std::cos(0.6) * std::sin(0.3), r * std::sin(0.6) * 0.9966);
    Marova::Vector3 up, east, north;
    environment->GetLocalBasis(foot, up, east, north);
    // The camera stands 100 above and 300 south of the decal. Its view falls 0.3 for each unit
    // north, or 90 over the distance, so the decal lies close to the middle of the view and well
    // in front of the eye.
    Marova::Camera* camera = PlaceCamera(foot + up * 100.0 - north * 300.0, north - up * 0.3, up);
    DecalDirectX11* decal = AddDecal(foot, 40.0);
    decal->SetScale(2.0f, 1.0f);
    Marova::DecalsFXContainerDirectX11* container = manager->GetRecord(context, camera)->container;
    // The container is used without drawing a frame, so its effect has to be built before
    // SetDecalParameters can store anything in it.
    ASSERT_TRUE(container->BuildEffect());

    // At angle 0 only the stretch acts. At a quarter turn the order matters too: stretching after
    // the turn would lengthen the wrong side of the footprint.
    for (double angle : {0.0, 1.5707963267948966}) {
        SCOPED_TRACE(angle);
        decal->SetRotation(angle);
        container->SetDecalParameters(*decal, camera);
        const std::vector<float> mvProj = D3D11Test::CurrentValues(container->GetEffect()).Values("mvProj");
        // Corner 1 (+east, -up, -north) lands where the footprint's corner,
        // stretched twice along east and turned about up, lies in clip space.
        const Marova::Vector3 eastHalf = decal->GetFootprintVolume().axes[0] * 20.0;
        const Marova::Vector3 northHalf = decal->GetFootprintVolume().axes[2] * 20.0;
        const Marova::Vector3 upHalf = decal->GetFootprintVolume().axes[1] * (decal->GetVolumeHeight() * 0.5);
        // The rotation about the camera's up vector, for row vectors.
        const Marova::Vector3 u = camera->GetUpVector();
        const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
        // The axis-angle matrix for the unit vector u. At angle 0, c is 1 and s and k are 0, which
        // leaves the identity.
        const Marova::Matrix3 turn(u.x * u.x * k + c, u.x * u.y * k - u.z * s, u.x * u.z * k + u.y * s,
                                   u.x * u.y * k + u.z * s, u.y * u.y * k + c, u.y * u.z * k - u.x * s,
                                   u.x * u.z * k - u.y * s, u.y * u.z * k + u.x * s, u.z * u.z * k + c);
        // The east half is doubled to 40 before the turn, while the north half stays 20, matching
        // SetScale(2, 1).
        const Marova::Vector3 offset = (eastHalf * 2.0 - upHalf - northHalf).MultiplyMatrix(turn);
        const Marova::Vector3 corner = foot + offset;
        // The expected point goes through the full camera matrices in double precision,
        // independently of the matrix the effect received.
        const Marova::Vector4 expected = Marova::Vector4(corner.x, corner.y, corner.z, 1.0)
                                             .MultiplyMatrix(camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix()));
        float vertex[4];
        // Corner 1 is the second vertex, so its four floats start at index 4.
        std::memcpy(vertex, &D3D11Test::ReadAs<float>(decal->GetVertexBuffer())[4], sizeof vertex);
        double clip[4] = {0, 0, 0, 0};
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row) clip[column] += vertex[row] * mvProj[row * 4 + column];
        // Compared after the division by w, where position on screen is decided. The tolerance
        // leaves room for the float matrix and vertices against the double computation.
        EXPECT_NEAR(clip[0] / clip[3], expected.x / expected.w, 2e-3);
        EXPECT_NEAR(clip[1] / clip[3], expected.y / expected.w, 2e-3);
    }
}

// In a round Z-up world at 0.5 rad of latitude and longitude, where the local
// frame is turned against the world's axes, the decal drawn gets the matrices
// the core works out for it.
TEST_F(DecalsTest, InATurnedBasisTheEffectGetsTheCoresMatrices)
{
    SetUpOcean(Marova::SPHERICAL_ZUP);
    BindHostTargets();
    const double r = 6371009.0;  // the round world's default radius
    const Marova::Vector3 foot =
        Marova::Vector3(std::cos(0.5) * std::cos(0.5), std::cos(0.5) * std::sin(0.5), std::sin(0.5)) * r;
    Marova::Vector3 up, east, north;
    environment->GetLocalBasis(foot, up, east, north);
    // Looking straight down, the camera cannot use the local up as its up vector, as the two would
    // be parallel; north takes its place.
    Marova::Camera* camera = PlaceCamera(foot + up * 100.0, -up, north);
    DecalDirectX11* decal = AddDecal(foot, 30.0);
    decal->SetScale(2.0f, 0.5f);
    decal->SetRotation(0.5);
    DrawOcean(1.0);

    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("decal.fx");
    ASSERT_EQ(draws.size(), 1u) << messages.DebugText();
    // The test before this one checks the geometry independently; this one checks that the core's
    // result reaches the effect unchanged, hence exact equality instead of a tolerance.
    const Marova::DecalDrawParameters expected = Marova::ComputeDecalDrawParameters(*manager, *decal, *camera);
    EXPECT_EQ(draws[0].effect->Values("mvProj"), Floats(expected.mvProj));
    EXPECT_EQ(draws[0].effect->Values("decalMatrix"), Floats(expected.decalMatrix));
}

TEST_F(DecalsTest, WithoutDecalsNothingIsBuiltAndAReloadRebuildsTheDefaultCamerasEffect)
{
    SetUpOcean();
    Marova::Camera* second = environment->CreateCamera();
    // Taken after the ocean is made, so the effects compiled at start are not counted.
    const std::size_t compiles = D3D11Test::CompileLog().size();
    manager->Draw(0, nullptr, second);
    EXPECT_EQ(D3D11Test::CompileLog().size(), compiles);
    // GetShader does not build an effect for a camera that has none; it returns 0.
    EXPECT_EQ(manager->GetShader(nullptr, second), 0u);

    const std::uint64_t before = manager->GetShader(nullptr, environment->GetDefaultCamera());
    ASSERT_NE(before, 0u) << "the ocean builds the default camera's effect at start";
    ID3D11DeviceContext* deferred = nullptr;
    ASSERT_EQ(device->CreateDeferredContext(0, &deferred), S_OK);
    EXPECT_TRUE(manager->ReloadEffect(Marova::UserShaderList(), reinterpret_cast<Marova::Stream*>(deferred)));
    EXPECT_NE(manager->GetShader(reinterpret_cast<Marova::Stream*>(deferred), environment->GetDefaultCamera()), 0u);
    EXPECT_TRUE(manager->ReloadEffect(Marova::UserShaderList(), nullptr));
    // One compile for the deferred context and one for the immediate context, both for the default
    // camera. The second camera, which never had an effect, adds none.
    EXPECT_EQ(D3D11Test::CompileLog().size(), compiles + 2);
    // The ocean goes before the deferred context that one of its containers was made for. TearDown
    // calls DeleteOcean again, so that helper has to accept an ocean already gone.
    DeleteOcean();
    deferred->Release();
}

TEST_F(DecalsTest, ADecalWhoseStatesFailedIsNotDrawnWithAnothersBindings)
{
    SetUpOcean();
    BindHostTargets();
    DecalDirectX11* good = AddDecal(Marova::Vector3(0, 300, 0));
    DecalDirectX11* broken = nullptr;
    {
        // Counted from this line, the decal's second blend state is the additive one. The scope
        // confines the failure to the broken decal.
        D3DTest::ScopedFailure failure("ID3D11Device::CreateBlendState", 2);
        // Placed next to the good decal, so that its absence from the frame comes from its missing
        // state and not from lying out of view.
        broken = AddDecal(Marova::Vector3(20, 310, 0));
    }
    EXPECT_TRUE(messages.DebugContains("Could not create additive blend state for DX11 decal."));
    EXPECT_FALSE(broken->IsComplete());
    DrawOcean(1.0);
    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("decal.fx");
    ASSERT_EQ(draws.size(), 1u);
    // The one draw must carry the good decal's own box, which shows that the broken one was
    // skipped.
    EXPECT_EQ(draws[0].state.vertexBuffers[0], good->GetVertexBuffer());
}
