// The grid's own effect parameters: the earth-shape block of each world, the
// matrices that place the sea (against the camera as placed) and the
// projector's margin for the sea, the fog above and below water, the host's
// height map, breaking waves (off for good when an effect lacks one of their
// parameters), and the patch effect's model matrix for host geometry.
#include "d3d9/grid/ProjectedGridDirectX9.h"
#include "support/DX9OceanScene.h"
#include "support/GridDrawChecks.h"
#include "support/ViewMatrices.h"

#include <Marova/Configuration.h>
#include <Marova/WindFetch.h>

#include "decals/DecalManager.h"
#include "grid/ProjectedGrid.h"
#include "water/WaterModel.h"

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

using namespace Marova;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::IsEmpty;
using ::testing::Lt;

namespace {

// Equatorial radius of the WGS84 ellipsoid in metres; adding to it or taking from it places an eye
// above or below the sea on the equator.
constexpr double kEquator = 6378137.0;

// Flattens row by row, so elem[3][0] lands at index 12, the order in which the effect's matrices
// are read back. Narrowing to float lets the tests compare whole matrices for exact equality.
std::vector<float> Floats(const Matrix4& m)
{
    std::vector<float> values;
    for (const auto& row : m.elem)
        for (const double value : row) values.push_back(static_cast<float>(value));
    return values;
}

} // namespace

class DX9GridParametersTest : public MarovaTest::DX9OceanScene {
protected:
    // The grid draw's values of a new ocean in the world, seen from the
    // camera placed so; null when nothing was drawn.
    std::shared_ptr<const D3D9Test::EffectValues> GridValues(CoordinateSystem coordinates, const Vector3& eye,
                                                             const Vector3& forward, const Vector3& up)
    {
        // The old ocean goes before the environment is initialized again, and the cleared pointer
        // keeps an early return from leaving a dangling member behind. In the first case it is
        // null and delete does nothing.
        delete ocean;
        ocean = nullptr;
        if (!InitializeEnvironment(DIRECTX9, coordinates) || !CreateOcean()) return nullptr;
        LookFrom(eye, forward, up);
        // With the log emptied here, draws[0] is the first grid draw of the one frame below, seen
        // from the new camera.
        D3D9Test::ClearLog(device);
        DrawFrame(1.0);
        const std::vector<D3D9Test::DrawCall> draws =
            DrawsWith(MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr)));
        return draws.empty() ? nullptr : draws[0].effect;
    }
};

// In the flat worlds the plane is the world's up without an offset, whatever the eye's height: an
// eye 20 above the sea still gives 0, and just the eye at height 0 gets the nudge of 0.01. In the
// round world the plane is measured from the camera.
TEST_F(DX9GridParametersTest, TheSeaPlaneFollowsTheWorldsShape)
{
    struct Case {
        const char* name;
        CoordinateSystem coordinates;
        Vector3 eye;
        Vector3 forward;
        Vector3 up;
        std::vector<float> plane;  // empty: a round world, checked below
    };
    const Case cases[] = {
        {"flat Y up at sea level: nudged", FLAT_YUP, Vector3(0, 0, 0), Vector3(0, -0.2, -1), Vector3(0, 1, 0), {0, 1, 0, -0.01f}},
        {"flat Z up", FLAT_ZUP, Vector3(0, 0, 20), Vector3(0, 1, -0.2), Vector3(0, 0, 1), {0, 0, 1, -0.0f}},
        {"round, under water", WGS84_ZUP, Vector3(kEquator - 10.0, 0, 0), Vector3(0, 1, 0.2), Vector3(1, 0, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drawn = GridValues(c.coordinates, c.eye, c.forward, c.up);
        ASSERT_TRUE(drawn);
        const D3D9Test::EffectValues& values = *drawn;
        if (!c.plane.empty()) {
            EXPECT_EQ(values.Values("plane"), c.plane);
            continue;
        }
        // Seen from the camera as origin, the surface lies 10 further along x, so 1 * 10 + d = 0
        // gives d = -10.
        const std::vector<float> plane = values.Values("plane");
        EXPECT_NEAR(plane[0], 1.0f, 1e-6);
        EXPECT_NEAR(plane[3], -10.0f, 1e-3) << "the camera is below the surface";
        EXPECT_TRUE(values.Bool("underwater"));
        EXPECT_THAT(values.Values("fogColor"), ElementsAre(0.0f, FloatEq(0.1f), FloatEq(0.2f), 1.0f));
        EXPECT_FLOAT_EQ(values.Float("fogDensity"), static_cast<float>(3.912 / environment->GetBelowWaterVisibility()));
        // The polar radius has to be the smaller one, so a plain sphere would fail here.
        EXPECT_THAT(values.Values("radii"), ElementsAre(FloatEq(static_cast<float>(kEquator)), FloatEq(static_cast<float>(kEquator)), Lt(static_cast<float>(kEquator)), 1.0f));
        // The modelview is the camera's without its translation.
        const std::vector<float> modelview = values.Values("modelview");
        // Near 6.4 million, neighbouring floats are 0.5 apart. Without the translation no number
        // of that size enters the matrix, which fits the plane above being relative to the camera.
        EXPECT_THAT(std::vector<float>(modelview.begin() + 12, modelview.end()), ElementsAre(0, 0, 0, 1));
        MarovaTest::ExpectInverseViewProjection(values.Values("invModelviewProj"),
                                                MarovaTest::CameraPlacement{c.eye, c.forward, c.up, 0.9, 640.0 / 480.0, 1.0},
                                                true);
    }
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

// The matrices that place the sea, against the camera as placed: the inverse
// view-projection takes the screen back along the camera's rays, the
// projector lays the grid over the screen along the horizon, the modelview
// and projection are the placement's, and the basis turns the world's up into
// the local frame's (its inverse back).
TEST_F(DX9GridParametersTest, TheMatricesPlaceTheSeaWhereTheCameraLooks)
{
    struct Case {
        CoordinateSystem system;
        Vector3 eye, forward, up;
    };
    // The second camera rolls: its horizon runs aslant across the screen.
    for (const Case& c : {Case{FLAT_ZUP, {100, 200, 30}, {0.3, 1, -0.15}, {0, 0, 1}},
                          Case{FLAT_YUP, {-40, 12, 70}, {1, -0.05, -0.4}, {0, 1, 0.3}}}) {
        SCOPED_TRACE(c.system == FLAT_ZUP ? "Z up" : "Y up");
        const auto drawn = GridValues(c.system, c.eye, c.forward, c.up);
        ASSERT_TRUE(drawn);
        const D3D9Test::EffectValues& values = *drawn;
        // The lens values have to match the fixture's camera: 0.9, the aspect ratio 640 / 480 and
        // near distance 1. The projection check below repeats them and compares exactly, so a
        // change to the camera must be carried over to both places.
        const MarovaTest::CameraPlacement placement{c.eye, c.forward, c.up, 0.9, 640.0 / 480.0, 1.0};
        // The world's axis and not c.up: the second camera is rolled by its up vector (0, 1, 0.3),
        // and the basis must not follow that roll.
        const Vector3 worldUp = c.system == FLAT_ZUP ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        MarovaTest::ExpectInverseViewProjection(values.Values("invModelviewProj"), placement, false);
        MarovaTest::ExpectProjectorCoversTheSea(values.Values("gridScale"), placement, worldUp);
        // A flat world keeps the eye's translation in the modelview, unlike the round one in the
        // test above.
        EXPECT_EQ(values.Values("modelview"), Floats(MarovaTest::LookAlong(c.eye, c.forward, c.up)));
        EXPECT_EQ(values.Values("projection"), Floats(MarovaTest::Perspective(0.9, 640.0 / 480.0, 1.0, 100000.0)));
        MarovaTest::ExpectBasisTurnsUpToTheLocalZ(values.Values("basis"), values.Values("invBasis"), worldUp);
        EXPECT_THAT(values.Values("cameraPos"), ElementsAre(float(c.eye.x), float(c.eye.y), float(c.eye.z), 1.0f));
    }
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

// The projector leaves the margin the water model gives for the sea it holds
// now, as the other interfaces' grids do, not the wind table's maximum wave
// height times the grid clip factor (which this grid once left).
TEST_F(DX9GridParametersTest, TheProjectorLeavesTheMarginOfTheSeaItHolds)
{
    ASSERT_TRUE(InitializeEnvironment());
    WindFetch wind;
    wind.SetWind(15.0, 0.3);
    wind.SetFetchLength(100000.0);
    environment->AddWindFetch(wind, false);
    ASSERT_TRUE(CreateOcean());
    DrawFrame(1.0);
    const ProjectedGrid& grid = *ocean->GetProjectedGrid();
    // The ComputeProjectorMatrix overload without a wave height takes its margin from the water
    // model, so there has to be one.
    ASSERT_TRUE(grid.GetWaterModel());
    Matrix4 seaMargin, tableMargin;
    grid.ComputeProjectorMatrix(seaMargin, camera);
    grid.ComputeProjectorMatrix(tableMargin, environment->GetMaximumWaveHeight(), camera);
    // If both margins gave the same matrix, the gridScale check below would pass with either, so
    // the wind set above has to be strong enough to part them.
    ASSERT_NE(Floats(seaMargin), Floats(tableMargin)) << "the two margins must tell apart";
    const auto draws = DrawsWith(MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr)));
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].effect->Values("gridScale"), Floats(seaMargin));
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

TEST_F(DX9GridParametersTest, TheReferenceLocationWrapsEveryHundredKilometres)
{
    ASSERT_TRUE(InitializeEnvironment(DIRECTX9, WGS84_ZUP));
    ASSERT_TRUE(CreateOcean());
    // Puts the eye 20 above the equator at x = 130,000: with z = 0, x * x + y * y has to be the
    // square of radius + 20, which gives y of about 6,376,832. The up vector (0.02, 1, 0) is close
    // to the direction from the centre, as 130,000 / 6,376,832 is 0.0204.
    const double y = std::sqrt((kEquator + 20.0) * (kEquator + 20.0) - 130000.0 * 130000.0);
    LookFrom(Vector3(130000.0, y, 0), Vector3(0, 0, 1), Vector3(0.02, 1, 0));
    DrawFrame(1.0);
    const auto draws = DrawsWith(MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr)));
    ASSERT_FALSE(draws.empty());
    const std::vector<float> reference = draws[0].effect->Values("referenceLocation");
    // (130,000 + 50,000) mod 100,000 = 80,000. The shift of 50,000 is not taken off again; y comes
    // to about 26,832 in the same way.
    EXPECT_FLOAT_EQ(reference[0], 80000.0f);
    EXPECT_FLOAT_EQ(reference[1], static_cast<float>(std::fmod(y + 50000.0, 100000.0)));
    EXPECT_FALSE(draws[0].effect->Bool("underwater"));
}

TEST_F(DX9GridParametersTest, TheHostsHeightMapIsHandedOverWhenSet)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    ID3DXEffect* grid = MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr));
    DrawFrame(1.0);
    EXPECT_FALSE(DrawsWith(grid)[0].effect->Bool("hasHeightMap"));
    EXPECT_EQ(DrawsWith(grid)[0].effect->Texture("heightMap"), nullptr) << "untouched";
    EXPECT_FALSE(DrawsWith(grid)[0].effect->Bool("hasDepthMap"));

    IDirect3DTexture9* heights = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_R32F, D3DPOOL_MANAGED, &heights, nullptr), D3D_OK);
    Matrix4 worldToTexture;
    // First element of the translation row, index 12 once flattened. An identity matrix has 0
    // there, so finding 0.5 in the effect shows that this matrix arrived.
    worldToTexture.elem[3][0] = 0.5;
    ASSERT_TRUE(environment->SetHeightMap(reinterpret_cast<std::uint64_t>(heights), &worldToTexture, nullptr, camera));
    D3D9Test::ClearLog(device);
    DrawFrame(2.0);
    const D3D9Test::EffectValues& values = *DrawsWith(grid)[0].effect;
    EXPECT_TRUE(values.Bool("hasHeightMap"));
    EXPECT_EQ(values.Texture("heightMap"), heights);
    EXPECT_FLOAT_EQ(values.Values("heightMapMatrix")[12], 0.5f);
    // SetHeightMap received the texture as a plain integer handle. The ocean and the environment
    // go first, so neither can still use it when the test gives up its reference.
    delete ocean;
    ocean = nullptr;
    environment.reset();
    heights->Release();
}

TEST_F(DX9GridParametersTest, BreakingWavesGoToBothEffectsUnlessOneLacksAParameter)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean(true));
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    EXPECT_TRUE(grid->UsesBreakingWaves());
    BreakingWavesParameters breakers;
    breakers.amplitude = 2.0f;
    breakers.direction = Vector3(0, 0, -1);
    // Values such as kexp are worked out from the fields, so this call follows the assignments.
    breakers.ComputeDerivedValues();
    environment->SetBreakingWavesParameters(breakers);
    DrawFrame(1.0);
    const D3D9Test::EffectValues& values = *DrawsWith(grid->GetGridEffect())[0].effect;
    EXPECT_FLOAT_EQ(values.Float("breakerAmplitude"), 2.0f);
    EXPECT_FLOAT_EQ(values.Float("kexp"), breakers.kexp);
    EXPECT_THAT(values.Values("breakerDirection"), ElementsAre(0.0f, 0.0f, -1.0f, 1.0f));

    // A grid effect without "breakerAmplitude": the patch effect gets none either.
    delete ocean;
    ocean = nullptr;
    environment.reset();
    std::ifstream in(HALVANE_RESOURCE_DIR "/ocean/flat-fft.fx");
    std::ostringstream text;
    text << in.rdbuf();
    // The rename covers each occurrence, uses included, so the altered effect stays consistent and
    // lacks just the parameter's name. It is in place before the environment and ocean are built
    // again, so the new grid loads the altered text.
    UseResources({}, {{"flat-fft.fx", std::regex_replace(text.str(), std::regex("breakerAmplitude"), "breakerHeight")}});
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean(true));
    // The new environment gets the same breakers, so the zeros below come from the feature being
    // off and not from wave parameters that were never set.
    environment->SetBreakingWavesParameters(breakers);
    grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    EXPECT_FALSE(grid->UsesBreakingWaves());
    D3D9Test::ClearLog(device);
    DrawFrame(1.0);
    // The rename left kexp alone; it stays 0 because breaking waves are switched off as a whole,
    // not parameter by parameter.
    EXPECT_EQ(DrawsWith(grid->GetGridEffect())[0].effect->Float("kexp"), 0.0f);
    Matrix4 model;
    // Nothing is drawn with the patch effect here, so its current values are read instead of those
    // of a logged draw.
    ASSERT_TRUE(ocean->SetPatchShader(1.0, 16, 0, false, &model, false, nullptr, nullptr));
    EXPECT_EQ(D3D9Test::CurrentValues(grid->GetPatchEffect()).Float("kexp"), 0.0f);
    EXPECT_EQ(D3D9Test::CurrentValues(grid->GetPatchEffect()).Float("breakerAmplitude"), 0.0f);
    ocean->UnsetPatchShader(1.0, nullptr, false, nullptr, nullptr);
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

TEST_F(DX9GridParametersTest, ThePatchShaderTakesTheHostsModelMatrix)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    // Taken before the first patch call, to be compared after the effect has ended: whatever the
    // patch shader changes on the device has to be put back by then.
    const D3D9Test::DeviceState host = D3D9Test::CaptureState(device);
    Matrix4 model;
    model.elem[3][0] = 7.0;
    device->BeginScene();
    ASSERT_TRUE(ocean->SetPatchShader(1.0, 16, 0, false, &model, false, nullptr, nullptr));
    EXPECT_FLOAT_EQ(D3D9Test::CurrentValues(grid->GetPatchEffect()).Values("modelMatrix")[12], 7.0f);
    model.elem[3][0] = -3.0;
    // The patch effect is already active from SetPatchShader. D3DX passes values changed inside a
    // pass to the device only on CommitChanges, so the draw below shows -3 if that was done and 7
    // if it was not.
    ASSERT_TRUE(ocean->SetPatchMatrix(model, nullptr, nullptr));
    // The host draws its geometry now, with the committed values.
    IDirect3DVertexBuffer9* vertices = nullptr;
    device->CreateVertexBuffer(3 * 12, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->CreateVertexDeclaration(elements, &declaration);
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, vertices, 0, 12);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    const std::vector<D3D9Test::DrawCall> draws = DrawsWith(grid->GetPatchEffect());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].effect->Values("modelMatrix")[12], -3.0f);
    EXPECT_FALSE(draws[0].effect->Bool("depthOnly"));
    ocean->UnsetPatchShader(1.0, nullptr, false, nullptr, nullptr);
    device->EndScene();
    // The test's own stream and declaration have to be unbound first, or they would show up as a
    // difference from the captured state.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetVertexDeclaration(nullptr);
    vertices->Release();
    declaration->Release();
    EXPECT_EQ(D3D9Test::CaptureState(device), host);

    // A depth pass without visible decals begins nothing and ends nothing.
    D3D9Test::ClearLog(device);
    // The sixth argument asks for the depth pass. False tells the caller that no effect is active;
    // the grid's own unset call that follows still has to succeed.
    EXPECT_FALSE(ocean->SetPatchShader(1.0, 16, 0, false, &model, true, nullptr, nullptr));
    EXPECT_TRUE(grid->UnsetPatchShader(true, false, nullptr, camera));
    grid->PopState(nullptr);  // the façade's push
    // With position 0, rfind can match at the start of the name only, so this tests for the
    // prefix.
    for (const std::string& command : D3D9Test::CommandNames(device)) EXPECT_EQ(command.rfind("Effect::", 0), std::string::npos);
    EXPECT_THAT(OceanMessages(), IsEmpty());
}
