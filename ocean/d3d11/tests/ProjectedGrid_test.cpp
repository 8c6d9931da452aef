// The Direct3D 11 projected grid: its buffers and states, the draw of the
// screen grid and of the patch mesh, the depth pass for the decals, the patch
// shader for the host's geometry, and the failures of its set-up.
#include "support/DirectX11Ocean.h"

#include "d3d11/grid/DepthTextureDirectX11.h"
#include "d3d11/grid/GridGeometryDirectX11.h"
#include "d3d11/grid/ProjectedGridDirectX11.h"
#include "d3d11/grid/ProjectedGridContextFXDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectValuesDirectX11.h"

#include <Marova/Configuration.h>

#include "grid/ProjectedGrid.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace MarovaTest;
using Marova::ProjectedGridDirectX11;

namespace {

// Shared ground for the grid tests. Both accessors are plain casts without a check: Grid() needs a
// successful CreateOcean() first, because it reads the projected grid from the ocean.
class ProjectedGridTest : public DirectX11OceanTest {
protected:
    ProjectedGridDirectX11* Grid() const { return static_cast<ProjectedGridDirectX11*>(ocean->GetProjectedGrid()); }
    Marova::Stream* Immediate() const { return reinterpret_cast<Marova::Stream*>(context); }
};

// Copies the description out of the state, so a caller can read one field in an expression without
// keeping a local for it.
D3D11_DEPTH_STENCIL_DESC DepthDescription(ID3D11DepthStencilState* state)
{
    D3D11_DEPTH_STENCIL_DESC description = {};
    state->GetDesc(&description);
    return description;
}

} // namespace

TEST(GridGeometry, ScreenGridAndStripOfTheSmallestGrid)
{
    // The outer index moves x and the inner one y, so a side of 2 gives (-1,-1), (-1,1), (1,-1),
    // (1,1). The index strip checked in BuffersAndStatesAreMadeAsConfigured relies on this order.
    EXPECT_EQ(Marova::MakeScreenGridVertices(2), (std::vector<float>{-1, -1, -1, 1, 1, -1, 1, 1}));
    const std::vector<float> three = Marova::MakeScreenGridVertices(3);
    // 3 x 3 vertices with two floats each. Vertex 5 is j = 1, k = 2 (1 * 3 + 2), so its floats sit
    // at 10 and 11, and the middle column lands on x = 0.
    ASSERT_EQ(three.size(), 18u);
    EXPECT_EQ(three[2 * 5], 0.0f);   // vertex j R + k = (1, 2): x from j
    EXPECT_EQ(three[2 * 5 + 1], 1.0f);
}

TEST(GridGeometry, PatchMeshHasAUniformCentreAStretchedSkirtAndFollowsTheEarth)
{
    Marova::PatchMeshShape shape;
    shape.resolution = 16;
    shape.tileLength = 100.0;
    shape.meshSize = 50000.0;
    const std::vector<float> flat = Marova::MakePatchMeshVertices(shape);
    ASSERT_EQ(flat.size(), 16u * 16 * 4);
    // n = 12, spacing 400 / 12; the inner square runs from 2 to 14.
    const double d = 400.0 / 12;
    // Rows i run along y and columns k along x, with four floats to a vertex. For i = 2, k = 14
    // that gives x = 6 * 33.33 = 200 and y = -6 * 33.33 = -200, the corner of the evenly spaced
    // square.
    auto vertex = [&](const std::vector<float>& v, int i, int k, int c) { return v[(i * 16 + k) * 4 + c]; };
    EXPECT_NEAR(vertex(flat, 2, 14, 0), (14 - 8) * d, 1e-3);
    EXPECT_NEAR(vertex(flat, 2, 14, 1), (2 - 8) * d, 1e-3);
    EXPECT_EQ(vertex(flat, 2, 14, 2), 0.0f);
    EXPECT_EQ(vertex(flat, 2, 14, 3), 1.0f);
    // The corner lies 2 rows outside: (2 * 2 / 4)^6 * f + 1 with f = 50000 / (16 d).
    const double s = std::pow(2.0 * 2 / (16 * 0.25), 6.0) * (50000.0 / (16 * d)) + 1.0;
    EXPECT_NEAR(vertex(flat, 0, 0, 0), -8 * d * s, 1e-2);
    EXPECT_NEAR(vertex(flat, 0, 0, 1), -8 * d * s, 1e-2);

    shape.roundEarth = true;
    shape.earthRadius = 6371009.0;
    const std::vector<float> round = Marova::MakePatchMeshVertices(shape);
    const double x = vertex(round, 0, 0, 0), y = vertex(round, 0, 0, 1);
    const double r = shape.earthRadius;
    // The drop is the distance from the earth's centre to the point on the tangent plane, less the
    // radius. For a corner near (-25267, -25267) this comes to about 100 units, far beyond the
    // tolerance, so a mesh left flat fails here.
    EXPECT_NEAR(vertex(round, 0, 0, 2), -(std::sqrt(x * x + y * y + r * r) - r), 1e-2);
    EXPECT_LT(vertex(round, 0, 0, 2), -1.0f);  // well below the tangent plane at the far corner
}

TEST_F(ProjectedGridTest, BuffersAndStatesAreMadeAsConfigured)
{
    ASSERT_TRUE(InitializeEnvironment());
    // The settings go in before CreateOcean() because the buffers and states checked below are
    // made from them while the ocean is set up.
    Marova::Configuration::Set("default-grid-resolution", "2");
    Marova::Configuration::Set("grid-double-sided", "yes");
    Marova::Configuration::Set("alpha-mask", "yes");
    ASSERT_TRUE(CreateOcean());
    EXPECT_EQ(Grid()->GetGridVertexCount(), 4u);
    EXPECT_EQ(D3D11Test::ReadAs<float>(Grid()->GetGridVertexBuffer()), (std::vector<float>{-1, -1, -1, 1, 1, -1, 1, 1}));
    // The strip is 0, 2, 1, 3 with its first and last index doubled. The repeats make triangles of
    // no area, which draw nothing, and leave the two real ones, (0, 2, 1) and (2, 1, 3), covering
    // the screen.
    EXPECT_EQ(D3D11Test::ReadAs<std::uint32_t>(Grid()->GetGridIndexBuffer()),
              (std::vector<std::uint32_t>{0, 0, 2, 1, 3, 3}));
    EXPECT_EQ(D3D11Test::ReadAs<float>(Grid()->GetMeshVertexBuffer()).size(), 16u * 16 * 4);

    // The flag chooses between two states: true gives the one that writes depth, false the one
    // that leaves the depth buffer as it is.
    const D3D11_DEPTH_STENCIL_DESC depth = DepthDescription(Grid()->GetDepthState(true));
    EXPECT_EQ(depth.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
    EXPECT_EQ(depth.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);
    EXPECT_EQ(DepthDescription(Grid()->GetDepthState(false)).DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ZERO);
    // There is one rasterizer state for each pairing of fill mode and winding, so the four are
    // checked in turn. Asking for clockwise fronts must clear FrontCounterClockwise, hence the
    // inverted expectation.
    for (bool wireframe : {false, true})
        for (bool clockwise : {false, true}) {
            D3D11_RASTERIZER_DESC raster;
            Grid()->GetRasterizerState(wireframe, clockwise)->GetDesc(&raster);
            EXPECT_EQ(raster.FillMode, wireframe ? D3D11_FILL_WIREFRAME : D3D11_FILL_SOLID);
            EXPECT_EQ(raster.FrontCounterClockwise, clockwise ? FALSE : TRUE);
            EXPECT_EQ(raster.CullMode, D3D11_CULL_NONE);  // double-sided
        }
    D3D11_BLEND_DESC blend;
    Grid()->GetBlendState()->GetDesc(&blend);
    EXPECT_EQ(blend.RenderTarget[0].SrcBlend, D3D11_BLEND_SRC_ALPHA);
    EXPECT_EQ(blend.RenderTarget[0].DestBlend, D3D11_BLEND_INV_SRC_ALPHA);
    // With the alpha mask on, the water still blends by its source alpha, but the write mask
    // leaves alpha out, so the alpha the host has in its target survives the draw.
    EXPECT_EQ(blend.RenderTarget[0].RenderTargetWriteMask, D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_GREEN |
                                                               D3D11_COLOR_WRITE_ENABLE_BLUE);
}

TEST_F(ProjectedGridTest, ReversedDepthTestsGreaterOrEqualOnlyAtANearClipOfExactlyOne)
{
    // 0.999 stands next to 1 to show that the comparison has no tolerance: only the exact value
    // turns the depth test round, and zero and negative values keep the usual less-or-equal.
    for (const char* nearClip : {"1", "0", "-1", "0.999"}) {
        ASSERT_TRUE(InitializeEnvironment());
        Marova::Configuration::Set("directx-near-clip", nearClip);
        ASSERT_TRUE(CreateOcean());
        EXPECT_EQ(DepthDescription(Grid()->GetDepthState(true)).DepthFunc,
                  std::string(nearClip) == "1" ? D3D11_COMPARISON_GREATER_EQUAL : D3D11_COMPARISON_LESS_EQUAL)
            << nearClip;
        // The next round builds an ocean with another near clip, so this one has to go first; the
        // depth function is fixed when the state is created.
        DeleteOcean();
    }
}

TEST_F(ProjectedGridTest, EveryFailureOfTheSetUpIsReportedAndLeavesNoOcean)
{
    // One injected failure: the nth call of the named Direct3D function, counted from 1 within
    // CreateOcean(), and the line the ocean must report for it.
    struct Case {
        const char* call;
        unsigned nth;
        const char* message;
    };
    // The numbers follow the order in which the set-up creates its objects. A state or buffer
    // newly created ahead of one of these shifts the counts, and the case would then hit another
    // object and look for the wrong message.
    const Case cases[] = {
        {"ID3D11Device::CreateDepthStencilState", 1, "Could not create depth stencil state for DX11 grid."},
        {"ID3D11Device::CreateDepthStencilState", 2, "Could not create depth stencil state for DX11 grid with no depth writes."},
        {"ID3D11Device::CreateRasterizerState", 2, "Could not create solid rasterizer state for DX11 grid."},
        {"ID3D11Device::CreateRasterizerState", 3, "Could not create wireframe rasterizer state for DX11 grid."},
        {"ID3D11Device::CreateBlendState", 1, "Could not create blend state for DX11 grid."},
        {"ID3D11Device::CreateBuffer", 1, "Failed to create vertex buffer."},
        {"ID3D11Device::CreateBuffer", 4, "Failed to create index buffer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        ASSERT_TRUE(InitializeEnvironment());
        // Clears the previous round's text. The closing "Failed to initialize projected grid." is
        // the same in each case, so an old copy would otherwise satisfy the check.
        messages.debug.clear();
        {
            // The failure lives only inside this block, so it covers the ocean's creation and
            // neither the checks below nor the next round's environment.
            D3DTest::ScopedFailure failure(c.call, c.nth);
            EXPECT_FALSE(CreateOcean());
        }
        EXPECT_TRUE(messages.DebugContains(c.message)) << messages.DebugText();
        EXPECT_TRUE(messages.DebugContains("Failed to initialize projected grid."));
    }
    // Checked after the loop, so it covers what each failed set-up had already created before the
    // failing call: a single state or buffer left behind would raise the count.
    EXPECT_THAT(D3D11Test::LiveObjects(device), ::testing::SizeIs(1)) << "only the immediate context is left";
}

TEST_F(ProjectedGridTest, TheDepthPassDrawsTheGridAgainIntoTheDepthTextureAndGivesTheHostItsTargetsBack)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    BindHostTargets();
    const D3D11Test::PipelineState before = D3D11Test::CaptureState(context);
    Marova::Camera* camera = environment->GetDefaultCamera();

    // These flags ask for the depth pass as well as the colour draw, so one call issues the grid
    // twice. The null context stands for the immediate one, where the draws are then found.
    Grid()->Draw(1.0, true, true, true, nullptr, camera);

    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("flat-fft.fx");
    ASSERT_EQ(draws.size(), 2u);
    Marova::DepthTextureDirectX11* depth = Grid()->GetDepthTextureRecord(context, camera);
    ASSERT_NE(depth->GetView(), nullptr);
    // The draws are kept in order: the colour pass into the host's target comes first, then the
    // depth-only pass over the same indices.
    EXPECT_EQ(draws[0].state.renderTargets[0], colorView);
    EXPECT_FALSE(draws[0].effect->Bool("depthOnly"));
    EXPECT_TRUE(draws[1].effect->Bool("depthOnly"));
    EXPECT_EQ(draws[1].indexCount, draws[0].indexCount);
    // Depth is written as colour into a render target of the grid's own, so the pass must have a
    // target bound, but not the host's.
    EXPECT_NE(draws[1].state.renderTargets[0], nullptr);
    EXPECT_NE(draws[1].state.renderTargets[0], colorView);
    // No depth buffer is bound in this pass. Direct3D then skips the depth test, whatever depth
    // state is set.
    EXPECT_EQ(draws[1].state.depthStencilView, nullptr);
    ASSERT_EQ(draws[1].state.viewports.size(), 1u);
    // The viewport has to take the size of the depth texture, 512 by default, instead of the
    // host's, or the grid would not line up with the texture.
    EXPECT_EQ(draws[1].state.viewports[0].Width, 512.0f);
    EXPECT_EQ(draws[1].state.viewports[0].MaxDepth, 1.0f);
    // The depth texture was cleared to the far value before the draw.
    const std::vector<std::string> commands = D3D11Test::CommandNames(context);
    EXPECT_NE(std::find(commands.begin(), commands.end(), "ClearRenderTargetView"), commands.end());
    // A null context and the immediate context lead to the same record here, so the handle given
    // to the host is the view fetched above.
    EXPECT_EQ(Marova::AsShaderResourceView(Grid()->GetDepthTexture(nullptr, camera)), depth->GetView());

    // The depth pass replaced the target, the depth view and the viewport. All three must be the
    // host's again, or its next draw would go into the depth texture.
    const D3D11Test::PipelineState after = D3D11Test::CaptureState(context);
    EXPECT_EQ(after.renderTargets[0], colorView);
    EXPECT_EQ(after.depthStencilView, depthView);
    ASSERT_EQ(after.viewports.size(), 1u);
    EXPECT_EQ(after.viewports[0].Width, before.viewports[0].Width);
    EXPECT_EQ(after.viewports[0].Height, before.viewports[0].Height);
}

// A depth-texture size beyond the feature level's largest texture side is
// refused with one line and the default used; one within it is kept.
TEST_F(ProjectedGridTest, DepthTexturesKeepToTheFeatureLevelsLargestSide)
{
    // The largest side is 8192 at level 10_0 and 2048 at 9_1. So 10000 and 4096 fall back to 512,
    // while 2048 equals its limit and is kept, which shows that the bound is inclusive.
    for (const auto& [level, configured, made] : {std::tuple{D3D_FEATURE_LEVEL_10_0, "10000", 512u},
                                                  {D3D_FEATURE_LEVEL_9_1, "4096", 512u},
                                                  {D3D_FEATURE_LEVEL_9_1, "2048", 2048u}}) {
        SCOPED_TRACE(configured);
        messages.debug.clear();
        // The feature level belongs to the device, so each round needs a new device, and a new
        // environment to be initialized with it.
        environment = std::make_unique<Marova::Environment>();
        Recreate(D3D11Test::DeviceOptions{level});
        ASSERT_TRUE(InitializeEnvironment());
        Marova::Configuration::Set("depth-texture-size", configured);
        ASSERT_TRUE(CreateOcean());
        Marova::DepthTextureDirectX11* depth = Grid()->GetDepthTextureRecord(context, environment->GetDefaultCamera());
        ASSERT_NE(depth, nullptr);
        ASSERT_NE(depth->GetView(), nullptr);
        ID3D11Resource* resource = nullptr;
        // GetResource() adds a reference that the caller must give back. The description is
        // therefore copied out before the Release() below.
        depth->GetView()->GetResource(&resource);
        D3D11_TEXTURE2D_DESC desc{};
        static_cast<ID3D11Texture2D*>(resource)->GetDesc(&desc);
        resource->Release();
        EXPECT_EQ(desc.Width, made);
        const std::string largest = level == D3D_FEATURE_LEVEL_10_0 ? "8192" : "2048";
        // Compares two truths: the line must be there when the default was used and must be
        // missing when the configured size was kept.
        EXPECT_EQ(messages.DebugHas("MAROVA: depth-texture-size must be from 1 to " + largest + " on this device (got "
                                    + configured + "); using 512.\n"),
                  made == 512u)
            << messages.DebugText();
        // The ocean was created from the environment, so it is deleted first, and both are gone
        // before the next round replaces the device.
        DeleteOcean();
        environment.reset();
    }
}

TEST_F(ProjectedGridTest, ALowCameraDrawsThePatchMeshCounterClockwise)
{
    ASSERT_TRUE(InitializeEnvironment());
    Marova::Configuration::Set("use-mesh", "yes");
    ASSERT_TRUE(CreateOcean());
    BindHostTargets();
    // Twenty units above the water and looking slightly down, with use-mesh on, the camera gets
    // the patch mesh in place of the screen grid. The large x and y let the matrix check below see
    // whether the mesh follows it.
    Marova::Camera* camera = PlaceCamera(Marova::Vector3(1234, 5678, 20), Marova::Vector3(0, 1, -0.3));

    Grid()->Draw(1.0, false, true, false, nullptr, camera);

    EXPECT_TRUE(DrawsWith("flat-fft.fx").empty());
    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("flat-fft-patch.fx");
    ASSERT_EQ(draws.size(), 1u) << messages.DebugText();
    EXPECT_EQ(draws[0].indexCount, static_cast<UINT>(Grid()->GetMeshIndexCount()));
    EXPECT_EQ(draws[0].state.vertexBuffers[0], Grid()->GetMeshVertexBuffer());
    // Four floats for each vertex, the layout MakePatchMeshVertices() produces. A stride that
    // disagreed with it would make the input assembler read positions from the wrong offsets.
    EXPECT_EQ(draws[0].state.vertexStrides[0], 16u);
    // The second argument is the clockwise flag, so false selects the state whose front faces wind
    // counter-clockwise.
    EXPECT_EQ(draws[0].state.rasterizerState, Grid()->GetRasterizerState(false, false));
    EXPECT_EQ(draws[0].state.depthStencilState, Grid()->GetDepthState(false));
    Marova::Matrix4 meshMatrix;
    Grid()->ComputeMeshMatrix(meshMatrix, camera);
    const Marova::FloatMatrix expected = Marova::ToFloatMatrix(meshMatrix);
    // Makes sure the matrix really moves the mesh. With an identity matrix the comparison below
    // could pass even if the effect had never received the camera's placement.
    EXPECT_NE(expected[12], 0.0f);
    EXPECT_EQ(draws[0].effect->Values("modelMatrix"), std::vector<float>(expected.begin(), expected.end()));
}

TEST_F(ProjectedGridTest, TheHostsPatchDepthPassNeedsVisibleDecalsAndEndsWithTheHostsTargets)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    BindHostTargets();
    Marova::Camera* camera = environment->GetDefaultCamera();
    const D3D11Test::PipelineState before = D3D11Test::CaptureState(context);
    const Marova::Matrix4 model;

    // The calls here and below differ only in the flag for visible decals. Without them the depth
    // pass is refused before anything reaches the context, so the host has nothing to undo.
    EXPECT_FALSE(Grid()->SetPatchShader(1.0, 12, 0, false, &model, true, true, false, nullptr, camera));
    EXPECT_TRUE(D3D11Test::CommandNames(context).empty());

    ASSERT_TRUE(Grid()->SetPatchShader(1.0, 12, 0, false, &model, true, true, true, nullptr, camera));
    // Captured between the set and unset calls, where the host would draw its own geometry: the
    // grid's depth target and depth-writing state are in place, and the effect is switched to
    // depth only.
    const D3D11Test::PipelineState during = D3D11Test::CaptureState(context);
    EXPECT_NE(during.renderTargets[0], colorView);
    EXPECT_EQ(during.depthStencilState, Grid()->GetDepthState(true));
    EXPECT_TRUE(
        D3D11Test::CurrentValues(reinterpret_cast<ID3DX11Effect*>(Grid()->GetPatchShader(nullptr, camera))).Bool("depthOnly"));
    // Ends the pass that SetPatchShader() began. It is this call that hands the targets back, so a
    // host that left it out would go on drawing into the depth texture.
    ASSERT_TRUE(Grid()->UnsetPatchShader(true, true, nullptr, camera));
    const D3D11Test::PipelineState after = D3D11Test::CaptureState(context);
    EXPECT_EQ(after.renderTargets[0], colorView);
    EXPECT_EQ(after.depthStencilView, depthView);
    EXPECT_EQ(after.viewports.size(), before.viewports.size());
    EXPECT_EQ(after.viewports[0].Width, float(kWidth));
}

TEST_F(ProjectedGridTest, WithoutADepthTextureTheDepthPassIsSkipped)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    BindHostTargets();
    Marova::Camera* camera = environment->GetDefaultCamera();
    {
        // Set after CreateOcean(), so it strikes inside Draw(), where the depth texture's target
        // is first asked for. The ocean itself is complete.
        D3DTest::ScopedFailure failure("ID3D11Device::CreateRenderTargetView");
        Grid()->Draw(1.0, true, true, true, nullptr, camera);
    }
    // One draw is left, the colour pass: losing the depth texture costs the decals their depth but
    // not the water.
    EXPECT_EQ(DrawsWith("flat-fft.fx").size(), 1u);
    // The injected failure is over by now, yet the handle is still 0: asking for the texture does
    // not create it.
    EXPECT_EQ(Grid()->GetDepthTexture(nullptr, camera), 0u);
    EXPECT_EQ(D3D11Test::CaptureState(context).renderTargets[0], colorView);
}
