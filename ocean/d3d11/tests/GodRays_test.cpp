// Underwater light shafts on Direct3D 11: the lattice of sheets, its
// states, and the additive draw with the god-ray values per context and camera.
#include "support/DirectX11Ocean.h"

#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectValuesDirectX11.h"
#include "d3d11/godrays/GodRayLatticeDirectX11.h"
#include "d3d11/godrays/GodRaysDirectX11.h"
#include "d3d11/water/FFTWaterModelDirectX11.h"

#include <Marova/Configuration.h>

using namespace MarovaTest;
using Marova::GodRaysDirectX11;

namespace {

class GodRaysTest : public DirectX11OceanTest {
protected:
    // The cast is unchecked, and a null from the ocean stays null, so the first drawing test
    // asserts on the result. Asking each time avoids keeping a pointer past the ocean's life.
    GodRaysDirectX11* Rays() const { return static_cast<GodRaysDirectX11*>(ocean->GetGodRays()); }

    // The camera 15 m under the sea looking up at the surface ahead.
    Marova::Camera* Dive()
    {
        ocean->EnableGodRays(true);
        return PlaceCamera(Marova::Vector3(0, 0, -15), Marova::Vector3(0, 1, 0.5));
    }

    // Counts over the whole compile log, so the tests compare running totals: 1 after the first
    // camera, 2 after the second.
    std::size_t GodRayCompiles() const
    {
        std::size_t count = 0;
        for (const D3D11Test::CompileRecord& record : D3D11Test::CompileLog())
            if (record.sourceName == "godrays.fx") ++count;
        return count;
    }
};

} // namespace

TEST(GodRayLattice, SheetsAlongBothAxesAndTheTopSurface)
{
    // A single point per side gives two vertices, one at the top and one at depth 30, in the
    // fourth float. There is no cell to span, so there are no indices.
    const Marova::GodRayLattice one = Marova::MakeGodRayLattice(1, 30.0f);
    EXPECT_EQ(one.vertices, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 30}));
    EXPECT_TRUE(one.indices.empty());
    const Marova::GodRayLattice fifty = Marova::MakeGodRayLattice(50, 30.0f);
    // 50 x 50 points at two depths make 5000 vertices of four floats each.
    EXPECT_EQ(fifty.vertices.size(), 5000u * 4);
    // Each direction has 50 sheets of 49 quads, 50 x 49 x 6 = 14700 indices, and the top has 49 x
    // 49 x 6 = 14406. Together that is 14700 + 14700 + 14406 = 43806.
    EXPECT_EQ(fifty.indices.size(), 43806u);
    const Marova::GodRayLattice two = Marova::MakeGodRayLattice(2, 10.0f);
    // The top layer comes first, with the third float changing fastest, and then the same four
    // points at depth 10. The point below vertex i is thus vertex i + 4, which the index lists
    // rely on.
    EXPECT_EQ(two.vertices, (std::vector<float>{-0.5f, 0, -0.5f, 0, -0.5f, 0, 0.5f, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0.5f, 0,
                                                -0.5f, 0, -0.5f, 10, -0.5f, 0, 0.5f, 10, 0.5f, 0, -0.5f, 10, 0.5f, 0, 0.5f, 10}));
    EXPECT_EQ(two.indices, (std::vector<std::uint32_t>{0, 4, 1, 4, 5, 1, 2, 6, 3, 6, 7, 3,   // along a
                                                       0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5,   // along b
                                                       0, 1, 2, 1, 3, 2}));                  // the top
}

TEST_F(GodRaysTest, UnderWaterTheLatticeIsDrawnAdditivelyWithTheWaterModelsTextures)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    BindHostTargets();
    ASSERT_NE(Rays(), nullptr);
    EXPECT_EQ(Rays()->GetVertexCount(), 5000u);
    Marova::Camera* camera = Dive();
    // A whole ocean draw, so this also covers that the ocean calls the god rays by itself once
    // they are enabled and the camera is under the sea.
    DrawOcean(1.0);

    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("godrays.fx");
    ASSERT_EQ(draws.size(), 1u) << messages.DebugText();
    const D3D11Test::DrawCall& draw = draws[0];
    EXPECT_EQ(draw.indexCount, 43806u);
    EXPECT_EQ(draw.state.topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Four floats per vertex, 4 x 4 = 16 bytes, matching the lattice's layout.
    EXPECT_EQ(draw.state.vertexStrides[0], 16u);
    EXPECT_EQ(draw.state.blendState, Rays()->GetBlendState());
    EXPECT_EQ(draw.state.depthStencilState, Rays()->GetDepthState());
    EXPECT_EQ(draw.state.rasterizerState, Rays()->GetRasterizerState());
    D3D11_BLEND_DESC blend;
    Rays()->GetBlendState()->GetDesc(&blend);
    // A destination factor of one keeps what is already in the target and adds the shafts to it.
    EXPECT_EQ(blend.RenderTarget[0].DestBlend, D3D11_BLEND_ONE);
    EXPECT_EQ(blend.RenderTarget[0].SrcBlendAlpha, D3D11_BLEND_SRC_ALPHA);

    const D3D11Test::EffectValues& values = *draw.effect;
    auto* water = static_cast<Marova::FFTWaterModelDirectX11*>(ocean->GetWaterModel());
    // The shafts must sample the very views the water model holds, or they would not follow the
    // waves drawn above them.
    EXPECT_EQ(values.Resource("displacementMap"), water->GetDisplacementRecord()->shaderResourceView);
    EXPECT_EQ(values.Resource("slopeFoamMap"), water->GetSlopeFoamRecord()->shaderResourceView);
    EXPECT_FLOAT_EQ(values.Float("visibility"), float(environment->GetBelowWaterVisibility()));
    EXPECT_FLOAT_EQ(values.Float("fade"), 1.0f);
    EXPECT_EQ(values.Values("textureSize"), (std::vector<float>{1024, 1024, 0, 1}));
    EXPECT_EQ(values.Values("viewer"), (std::vector<float>{0, 0, -15, 1}));
    EXPECT_GT(values.Float("spacing"), 0.0f);
    // The modelview comes first in the product because the matrices act on row vectors, with the
    // translation in the last row. The comparison is exact, so the renderer has to multiply in
    // doubles and narrow afterwards, as is done here.
    const Marova::FloatMatrix mvProj =
        Marova::ToFloatMatrix(camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix()));
    EXPECT_EQ(values.Values("mvProj"), std::vector<float>(mvProj.begin(), mvProj.end()));
    EXPECT_EQ(values.Values("extinction"), (std::vector<float>{0.4f, 0.008f, 0.005f, 1}));
}

TEST_F(GodRaysTest, EachCameraLoadsItsEffectOnceAndAFailedLoadRefusesLaterDraws)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    BindHostTargets();
    Dive();
    DrawOcean(1.0);
    DrawOcean(1.1);
    EXPECT_EQ(GodRayCompiles(), 1u);
    Marova::Camera* second = environment->CreateCamera();
    // The second camera copies the first one's matrices, so it is under water too and its draw
    // reaches the god rays.
    second->SetCameraMatrix(&environment->GetDefaultCamera()->GetModelviewMatrix().elem[0][0]);
    second->SetProjectionMatrix(&environment->GetDefaultCamera()->GetProjectionMatrix().elem[0][0]);
    ocean->Draw(1.2, true, true, true, nullptr, second);
    EXPECT_EQ(GodRayCompiles(), 2u) << "a second camera on the context loads its own";
    EXPECT_EQ(Rays()->GetContainerCount(), 2u);

    // Hidden after two cameras have loaded their effects. Those keep working, and the third camera
    // is the first to need the file again.
    loader.Hide("godrays.fx");
    Marova::Camera* third = environment->CreateCamera();
    third->SetCameraMatrix(&environment->GetDefaultCamera()->GetModelviewMatrix().elem[0][0]);
    third->SetProjectionMatrix(&environment->GetDefaultCamera()->GetProjectionMatrix().elem[0][0]);
    // Draws and messages of the earlier cameras must not count towards the checks on the third.
    D3D11Test::ClearLog(context);
    messages.debug.clear();
    ocean->Draw(1.3, true, true, true, nullptr, third);
    ocean->Draw(1.4, true, true, true, nullptr, third);
    EXPECT_TRUE(DrawsWith("godrays.fx").empty());
    // Counted by hand, because DebugContains would not tell one report from two, and two would
    // mean that the second draw tried to load again.
    int reports = 0;
    for (const std::string& message : messages.debug)
        if (message.find("Failed to load DX11 god rays shader.") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1) << "loaded once, refused after";
}

TEST_F(GodRaysTest, EveryFailureOfTheLatticeIsReported)
{
    struct Case {
        const char* call;
        unsigned nth;
        const char* message;
    };
    const Case cases[] = {
        {"ID3D11Device::CreateDepthStencilState", 1, "Could not create depth stencil state for DX11 god rays."},
        {"ID3D11Device::CreateRasterizerState", 1, "Could not create rasterizer state for DX11 god rays."},
        {"ID3D11Device::CreateBlendState", 1, "Could not create blend state for DX11 god rays."},
        {"ID3D11Device::CreateBuffer", 1, "Failed to create god ray vertex buffer."},
        {"ID3D11Device::CreateBuffer", 2, "Failed to create god ray index buffer."},
    };
    // No ocean is created here. The god rays are built directly on the environment, so the armed
    // calls can't be used up by other parts of the renderer.
    ASSERT_TRUE(InitializeEnvironment());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.debug.clear();
        GodRaysDirectX11 rays(environment.get());
        {
            // Armed after the constructor and for Initialize alone. The draw below then runs with
            // every call working again and must be refused because of the earlier failure.
            D3DTest::ScopedFailure failure(c.call, c.nth);
            rays.Initialize();
        }
        EXPECT_TRUE(messages.DebugContains(c.message)) << messages.DebugText();
        EXPECT_FALSE(rays.DrawRays(Marova::GodRaysParameters(), nullptr, environment->GetDefaultCamera()));
    }
    // A dimension of 1 gives a lattice without indices, as the first test shows. The index buffer
    // would then be zero bytes long, which Direct3D refuses without any injected failure.
    Marova::Configuration::Set("god-rays-mesh-dimension", "1");
    messages.debug.clear();
    GodRaysDirectX11 single(environment.get());
    EXPECT_FALSE(single.Initialize());
    EXPECT_TRUE(messages.DebugContains("Failed to create god ray index buffer.")) << "no indices";
    D3DTest::ClearDebugMessages();  // the layer refuses the empty buffer
}
