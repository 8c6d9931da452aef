// The grid effect container: how its effects are built (file names, macros,
// flags and the failures of each step) and what the per-frame upload writes
// into them at the grid's draw.
#include "support/DirectX11Ocean.h"

#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectValuesDirectX11.h"
#include "d3d11/grid/ProjectedGridDirectX11.h"
#include "d3d11/grid/ProjectedGridContextFXDirectX11.h"
#include "d3d11/water/FFTWaterModelDirectX11.h"
#include "d3d11/water/OceanLightingModelDirectX11.h"
#include "support/GridDrawChecks.h"
#include "support/ViewMatrices.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "water/WaterModel.h"

#include <cmath>

using namespace MarovaTest;
using Marova::ProjectedGridDirectX11;

namespace {

class GridEffectContainerTest : public DirectX11OceanTest {
protected:
    // The cast is unchecked. The grid is fetched anew on every call, because several tests delete
    // the ocean and create another.
    ProjectedGridDirectX11* Grid() const { return static_cast<ProjectedGridDirectX11*>(ocean->GetProjectedGrid()); }

    // The grid effect's values at the one grid draw of a whole ocean draw.
    std::shared_ptr<const D3D11Test::EffectValues> GridDrawValues(const std::string& file = "flat-fft.fx")
    {
        // Without this, the draws of an earlier call would be found as well and the count of one
        // would fail.
        D3D11Test::ClearLog(context);
        DrawOcean(1.0);
        const std::vector<D3D11Test::DrawCall> draws = DrawsWith(file);
        EXPECT_EQ(draws.size(), 1u) << messages.DebugText();
        return draws.empty() ? nullptr : draws[0].effect;
    }

    // Returns the macros of the first compile of that source, so the log has to be cleared before
    // a build whose macros are wanted. An empty list means the source was not compiled.
    std::vector<std::pair<std::string, std::string>> MacrosOf(const std::string& sourceName) const
    {
        for (const D3D11Test::CompileRecord& record : D3D11Test::CompileLog())
            if (record.sourceName == sourceName) return record.macros;
        return {};
    }
};

// Lets a braced list be used where the language won't take one bare: as an operand of ?: and,
// because its commas would split the arguments, inside the EXPECT macros.
std::vector<float> Floats(std::initializer_list<float> values) { return values; }

} // namespace

TEST_F(GridEffectContainerTest, EffectsAreCompiledForTheDevicesLevelWithTheConfiguredOptions)
{
    struct Level {
        D3D_FEATURE_LEVEL level;
        const char* macro;
    };
    for (const Level& level : {Level{D3D_FEATURE_LEVEL_9_3, "DX10LEVEL9"}, Level{D3D_FEATURE_LEVEL_10_1, "DX10"},
                               Level{D3D_FEATURE_LEVEL_11_1, "DX11"}}) {
        SCOPED_TRACE(level.macro);
        // The ocean and the old environment go before the device is made anew, so that nothing
        // made on the old device outlives it.
        DeleteOcean();
        environment = std::make_unique<Marova::Environment>();
        D3D11Test::DeviceOptions options;
        options.featureLevel = level.level;
        Recreate(options);
        // MacrosOf takes the first match, which would otherwise be the compile for the level
        // before.
        D3D11Test::ClearCompileLog();
        ASSERT_TRUE(InitializeEnvironment());
        // The options are set before CreateOcean, so that everything built from here on sees them.
        // The one switched on appears below as KELVIN_WAKES, the one switched off has no macro at
        // all, and the depth 12.345 arrives rounded to two decimals as 12.35.
        Marova::Configuration::Set("wake-kelvin-wakes", "yes");
        Marova::Configuration::Set("wake-propeller-backwash", "no");
        Marova::Configuration::Set("max-circular-waves-dx11", "7");
        Marova::Configuration::Set("shader-default-depth", "12.345");
        ASSERT_TRUE(CreateOcean(true));
        // Asking for the shader builds the effects without having to draw.
        Grid()->GetShader(nullptr, nullptr);

        // Read after CreateOcean, because the water model writes this setting. The 0.5 stands if
        // the key is not there.
        float detail = 0.5f;  // the water model sets its own
        Marova::Configuration::GetFloat("detail-displacement-intensity", &detail);
        char detailText[32];
        // Six decimals, so 0.5 would become 0.500000. The macro is compared as text and must be
        // formatted the same way.
        std::snprintf(detailText, sizeof detailText, "%f", detail);
        // Compared as a list, so the order of the macros counts as well as their values. The first
        // names the device's level, and the rest are the same for all three.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {level.macro, "1"},
            {"PS30", "1"},
            {"DISPLACEMENT_DETAIL_FACTOR", detailText},
            {"DEFAULT_DEPTH", "12.35"},
            {"MAX_KELVIN_WAKES", "25"},
            {"MAX_CIRCULAR_WAVES", "7"},
            {"MAX_PROP_WASHES", "25"},
            {"NUM_OCTAVES", "3"},
            {"KELVIN_WAKES", "1"},
            {"BREAKING_WAVES", "1"}};
        EXPECT_EQ(MacrosOf("flat-fft.fx"), expected);
        EXPECT_EQ(MacrosOf("flat-fft-patch.fx"), expected);
        for (const D3D11Test::CompileRecord& record : D3D11Test::CompileLog()) {
            // Skips the compiles of other effects, such as particles or decals, which this test
            // makes no claim about.
            if (record.sourceName.find("fft") == std::string::npos) continue;
            EXPECT_EQ(record.target, "fx_5_0");
            EXPECT_EQ(record.entryPoint, "");
            EXPECT_EQ(record.flags1, D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3);
        }
    }
}

TEST_F(GridEffectContainerTest, EachContextAndCameraHasItsOwnEffectsAndAHostContextIsNeverReleased)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    // Taken before the grid is asked with a null context, which makes it fetch the immediate one
    // from the device. Fetching adds a reference, so an equal count afterwards shows that it was
    // given back.
    const ULONG immediateCount = D3D11Test::RefCount(context);
    Grid()->GetShader(nullptr, nullptr);
    EXPECT_EQ(D3D11Test::RefCount(context), immediateCount) << "the immediate context is released after use";

    ID3D11DeviceContext* deferred = nullptr;
    ASSERT_EQ(device->CreateDeferredContext(0, &deferred), S_OK);
    Marova::Camera* second = environment->CreateCamera();
    // The grid takes a context as a Stream pointer, so this hides the cast. A null context stands
    // for the immediate one.
    const auto grid = [&](ID3D11DeviceContext* on, Marova::Camera* camera) {
        return Grid()->GetShader(reinterpret_cast<Marova::Stream*>(on), camera);
    };
    Marova::Camera* first = environment->GetDefaultCamera();
    const std::uint64_t immediateEffect = grid(nullptr, first);
    // Naming the immediate context gives the same effect as passing null, so the two don't build
    // twice. A different context or a different camera does get its own.
    EXPECT_EQ(grid(context, first), immediateEffect);
    EXPECT_NE(grid(deferred, first), immediateEffect);
    EXPECT_NE(grid(nullptr, second), immediateEffect);
    // The single reference is the test's own. The grid keeps effects for the context without
    // keeping the context alive.
    EXPECT_EQ(D3D11Test::RefCount(deferred), 1u);

    // The draw must be recorded on the host's context and leave no trace on the immediate one.
    DrawOcean(1.0, deferred);
    EXPECT_EQ(DrawsWith("flat-fft.fx", deferred).size(), 1u);
    EXPECT_TRUE(DrawsWith("flat-fft.fx").empty());
    EXPECT_EQ(D3D11Test::RefCount(deferred), 1u);
    DeleteOcean();
    deferred->Release();
}

// A host that draws each frame on a context of its own: the grid's effects,
// the models' records of them and the spray, decal, god-ray and depth-texture
// objects of each context go with it instead of piling up for as long as the
// ocean lives.
TEST_F(GridEffectContainerTest, AContextsObjectsGoWithTheContext)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    // A checked cast, unlike Grid(), since the test needs these exact models and asserts on both
    // before it counts their records.
    auto* water = dynamic_cast<Marova::FFTWaterModelDirectX11*>(Grid()->GetWaterModel());
    auto* lighting = dynamic_cast<Marova::OceanLightingModelDirectX11*>(Grid()->GetLightingModel());
    ASSERT_TRUE(water && lighting);
    // One draw on the immediate context first, so that whatever the ocean creates once is already
    // counted in the baseline.
    DrawOcean(1.0);
    const std::size_t objects = D3D11Test::LiveObjectCount(device);
    const std::size_t records = water->GetRecordCount();
    ASSERT_EQ(lighting->GetRecordCount(), records);

    // Repeated, so that even one object or record left per context would show against the same
    // baseline.
    for (int frame = 0; frame < 4; ++frame) {
        ID3D11DeviceContext* deferred = nullptr;
        ASSERT_EQ(device->CreateDeferredContext(0, &deferred), S_OK);
        DrawOcean(1.0 + frame, deferred);
        ASSERT_EQ(DrawsWith("flat-fft.fx", deferred).size(), 1u);
        // The one extra leaves room for the deferred context itself. Anything beyond it was made
        // for drawing on that context.
        EXPECT_GT(D3D11Test::LiveObjectCount(device), objects + 1) << "the context's effects";
        EXPECT_EQ(water->GetRecordCount(), records + 1);
        EXPECT_EQ(D3D11Test::RefCount(deferred), 1u) << "the grid holds no reference to the host's context";
        // The last reference goes here, which destroys the context, and the counts right below
        // must be back at the baseline without another draw or any call on the ocean.
        deferred->Release();
        EXPECT_EQ(D3D11Test::LiveObjectCount(device), objects) << "frame " << frame;
        EXPECT_EQ(water->GetRecordCount(), records);
        EXPECT_EQ(lighting->GetRecordCount(), records);
    }
    // A context still alive when the ocean goes is left as it was, and may go later.
    ID3D11DeviceContext* deferred = nullptr;
    // The opposite order to the loop: the ocean goes first and the context after it. The final
    // Release returning 0 shows that no reference was left on it.
    ASSERT_EQ(device->CreateDeferredContext(0, &deferred), S_OK);
    DrawOcean(9.0, deferred);
    DeleteOcean();
    EXPECT_EQ(deferred->Release(), 0u);
}

TEST_F(GridEffectContainerTest, EveryFailureOfAnEffectBuildIsReported)
{
    struct Case {
        const char* failure;  // an injected failure, or "" for the text below
        std::string text;     // the grid file's replacement ("" keeps it; "hide" hides it)
        std::vector<std::string> messages;
    };
    // Read once from the whole file. Each edited case starts from this text and not from the edit
    // before it.
    const std::string grid = ReadOceanResource("flat-fft.fx");
    const std::vector<Case> cases = {
        {"", "hide", {"Failed to load the following resource:", "Failed to load DX11 grid shader."}},
        {"", grid + "\nfloat4 broken broken;\n", {"Failed to compile DX11 grid shader:", "flat-fft.fx("}},
        {"D3DX11CreateEffectFromMemory", "", {"Failed to create DX11 grid effect"}},
        {"ID3DX11Effect::IsValid", "", {"Failed to create DX11 grid effect"}},
        {"", ReplaceOnce(grid, "technique11 ColorTech", "technique11 OtherTech"),
         {"ColorTech technique not found in the DX11 projected grid shader."}},
        {"", ReplaceOnce(grid, "float4 cameraPos;", ""), {"Null effect variable(s) in DX11 projected grid shader"}},
        {"ID3D11Device::CreateInputLayout", "", {"Failed to create input layout for DX11 grid shader."}},
    };
    // Every case makes a new ocean, since an effect that was built or had failed would be kept and
    // the broken step never reached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages.front());
        ASSERT_TRUE(InitializeEnvironment());
        loader.Reset();
        if (c.text == "hide") loader.Hide("flat-fft.fx");
        else if (!c.text.empty()) loader.Replace("flat-fft.fx", c.text);
        // The ocean is created with the file already broken but before the failure is armed. The
        // injected call is thus met while drawing, when the grid's effects are built, and not by
        // some other part during creation.
        ASSERT_TRUE(CreateOcean());
        messages.debug.clear();
        D3D11Test::ClearLog(context);
        {
            // A name that matches no call, so nothing fails in the cases that break the text
            // instead.
            D3DTest::ScopedFailure failure(*c.failure ? c.failure : "none");
            DrawOcean(1.0);
        }
        for (const std::string& message : c.messages) EXPECT_TRUE(messages.DebugContains(message)) << messages.DebugText();
        EXPECT_TRUE(DrawsWith("flat-fft.fx").empty()) << "nothing is drawn without the grid effect";
        DeleteOcean();
    }
    // The compiled code and the error text come back as blobs, and each failing path has to
    // release them too.
    EXPECT_EQ(D3DTest::LiveBlobCount(), 0u);
}

TEST_F(GridEffectContainerTest, FogZNearFarCameraAndProjectorReachTheGridDraw)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    // The expected density is 3.912 divided by the visibility, so 2000 gives 0.001956. The colour
    // is passed on with a fourth component of 1.
    environment->SetAboveWaterVisibility(2000.0, 0.2, 0.3, 0.4);
    Marova::Camera* camera = PlaceCamera(Marova::Vector3(100, 200, 30), Marova::Vector3(0, 1, -0.1));
    auto values = GridDrawValues();
    ASSERT_TRUE(values);
    EXPECT_FLOAT_EQ(values->Float("fogDensity"), 3.912f / 2000.0f);
    EXPECT_EQ(values->Values("fogColor"), Floats({0.2f, 0.3f, 0.4f, 1.0f}));
    // The density below water is uploaded even with the camera above it, next to the one that
    // applies to the camera.
    EXPECT_FLOAT_EQ(values->Float("fogDensityBelow"), 3.912f / float(environment->GetBelowWaterVisibility()));
    EXPECT_FALSE(values->Bool("underwater"));
    EXPECT_EQ(values->Values("zNearFar"), Floats({-1.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(values->Values("cameraPos"), Floats({100.0f, 200.0f, 30.0f, 1.0f}));
    // A flat world keeps the camera's translation.
    const Marova::FloatMatrix modelview = Marova::ToFloatMatrix(camera->GetModelviewMatrix());
    EXPECT_EQ(values->Values("modelview"), std::vector<float>(modelview.begin(), modelview.end()));
    // The projector leaves the margin the water model gives for its sea.
    ASSERT_TRUE(Grid()->GetWaterModel());
    // The bound must be positive first, or the equality after it could be met by two zeros.
    const double bound = Grid()->GetWaterModel()->GetDisplacementBound();
    EXPECT_GT(bound, 0.0);
    EXPECT_DOUBLE_EQ(Grid()->GetDisplacementMargin(), bound);
    Marova::Matrix4 projector;
    // Computed again after the draw with the same margin and camera, so it can be compared exactly
    // with what was uploaded.
    Grid()->ComputeProjectorMatrix(projector, camera);
    const Marova::FloatMatrix gridScale = Marova::ToFloatMatrix(projector);
    EXPECT_EQ(values->Values("gridScale"), std::vector<float>(gridScale.begin(), gridScale.end()));
    EXPECT_EQ(values->Values("plane"), Floats({0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(values->Float("gridSize"), 16.0f);

    // Now 30 below the surface. The flag turns, and fogDensity takes the value for below the water
    // in place of the one for above.
    PlaceCamera(Marova::Vector3(100, 200, -30), Marova::Vector3(0, 1, 0.3));
    values = GridDrawValues();
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->Bool("underwater"));
    EXPECT_FLOAT_EQ(values->Float("fogDensity"), 3.912f / float(environment->GetBelowWaterVisibility()));
}

// The matrices that place the sea, against the camera as placed: the inverse
// view-projection takes the screen back along the camera's rays, the
// projector lays the grid over the screen along the horizon, the modelview
// and projection are the placement's, and the basis turns the world's up
// into the local frame's (its inverse back).
TEST_F(GridEffectContainerTest, TheMatricesPlaceTheSeaWhereTheCameraLooks)
{
    struct Case {
        Marova::CoordinateSystem system;
        Marova::Vector3 eye, forward, up;
    };
    // The second camera rolls: its horizon runs aslant across the screen.
    for (const Case& c : {Case{Marova::FLAT_ZUP, {100, 200, 30}, {0.3, 1, -0.15}, {0, 0, 1}},
                          Case{Marova::FLAT_YUP, {-40, 12, 70}, {1, -0.05, -0.4}, {0, 1, 0.3}}}) {
        SCOPED_TRACE(c.system == Marova::FLAT_ZUP ? "Z up" : "Y up");
        ASSERT_TRUE(InitializeEnvironment(c.system));
        ASSERT_TRUE(CreateOcean());
        PlaceCamera(c.eye, c.forward, c.up);
        auto values = GridDrawValues();
        ASSERT_TRUE(values);
        // Repeats the lens values PlaceCamera uses. They have to agree to the last bit, since the
        // projection is compared exactly further down.
        const CameraPlacement placement{c.eye, c.forward, c.up, 1.0471975512, double(kWidth) / kHeight, 1.0};
        ExpectInverseViewProjection(values->Values("invModelviewProj"), placement, false);
        // Taken from the coordinate system and not from the camera's up vector, which leans in the
        // second case. The sea stays level however the camera rolls.
        const Marova::Vector3 worldUp = c.system == Marova::FLAT_ZUP ? Marova::Vector3(0, 0, 1) : Marova::Vector3(0, 1, 0);
        ExpectProjectorCoversTheSea(values->Values("gridScale"), placement, worldUp);
        // The view is worked out from the placement and not read back from the camera, so an error
        // in what the camera was given would show too.
        const Marova::FloatMatrix view = Marova::ToFloatMatrix(LookAlong(c.eye, c.forward, c.up));
        EXPECT_EQ(values->Values("modelview"), std::vector<float>(view.begin(), view.end()));
        const Marova::FloatMatrix projection =
            Marova::ToFloatMatrix(Perspective(1.0471975512, double(kWidth) / kHeight, 1.0, 100000.0));
        EXPECT_EQ(values->Values("projection"), std::vector<float>(projection.begin(), projection.end()));
        ExpectBasisTurnsUpToTheLocalZ(values->Values("basis"), values->Values("invBasis"), worldUp);
        EXPECT_EQ(values->Values("cameraPos"), Floats({float(c.eye.x), float(c.eye.y), float(c.eye.z), 1.0f}));
        DeleteOcean();
    }
}

TEST_F(GridEffectContainerTest, TheSeaPlaneStaysOffTheCameraAtSeaLevel)
{
    for (Marova::CoordinateSystem system : {Marova::FLAT_ZUP, Marova::FLAT_YUP}) {
        ASSERT_TRUE(InitializeEnvironment(system));
        ASSERT_TRUE(CreateOcean());
        const bool zUp = system == Marova::FLAT_ZUP;
        const Marova::Vector3 up = zUp ? Marova::Vector3(0, 0, 1) : Marova::Vector3(0, 1, 0);
        const Marova::Vector3 ahead = zUp ? Marova::Vector3(0, 1, -0.1) : Marova::Vector3(0, -0.1, -1);
        // The camera is at the origin, at height zero, so an unshifted sea plane would pass
        // straight through the eye.
        PlaceCamera(Marova::Vector3(0, 0, 0), ahead, up);
        auto values = GridDrawValues();
        ASSERT_TRUE(values);
        // The last component shifts the plane by a hundredth along the up axis, so that the eye is
        // 0.01 off it. The sign is the same for both axes.
        EXPECT_EQ(values->Values("plane"), zUp ? Floats({0, 0, 1, -0.01f}) : Floats({0, 1, 0, -0.01f}));
        DeleteOcean();
    }
}

TEST_F(GridEffectContainerTest, RoundWorldsTakeACameraRelativeModelviewAndTheirLocalFrame)
{
    ASSERT_TRUE(InitializeEnvironment(Marova::WGS84_ZUP));
    ASSERT_TRUE(CreateOcean());
    const double radius = 6378137.0;
    // On a round world up points away from the centre. The camera is on the x axis, so x is its
    // up, and it is 50 above the equatorial radius.
    Marova::Camera* camera =
        PlaceCamera(Marova::Vector3(radius + 50.0, 0, 0), Marova::Vector3(0, 1, -0.05), Marova::Vector3(1, 0, 0));
    auto values = GridDrawValues("ellipsoid-fft.fx");
    ASSERT_TRUE(values);
    Marova::Matrix4 modelview = camera->GetModelviewMatrix();
    // The translation is in the last row. Clearing it on a copy gives the camera-relative matrix
    // expected here, whereas a flat world keeps that row.
    modelview.elem[3][0] = modelview.elem[3][1] = modelview.elem[3][2] = 0.0;
    const Marova::FloatMatrix expected = Marova::ToFloatMatrix(modelview);
    EXPECT_EQ(values->Values("modelview"), std::vector<float>(expected.begin(), expected.end()));
    // The last argument is true for a camera-relative view, where the flat worlds pass false.
    ExpectInverseViewProjection(values->Values("invModelviewProj"),
                                CameraPlacement{Marova::Vector3(radius + 50.0, 0, 0), Marova::Vector3(0, 1, -0.05),
                                                Marova::Vector3(1, 0, 0), 1.0471975512, double(kWidth) / kHeight, 1.0},
                                true);
    const std::vector<float> plane = values->Values("plane");
    EXPECT_NEAR(plane[0], 1.0f, 1e-6f);
    EXPECT_NEAR(plane[3], 50.0f, 1e-2f) << "the camera's height over the sea";
    EXPECT_NEAR(values->Values("radii")[0], radius, 1.0);
    // The location is wrapped to stay small enough for a float: 6378187 + 50000 = 6428187, and the
    // remainder by 100000 is 28187.
    EXPECT_FLOAT_EQ(values->Values("referenceLocation")[0], float(std::fmod(radius + 50.0 + 50000.0, 100000.0)));
}

TEST_F(GridEffectContainerTest, MapsAndBreakingWavesFollowTheEnvironment)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean(true));
    ID3D11Texture2D* texture = MakeTexture(8, 8, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    ID3D11ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    Marova::Matrix4 worldToTexture;
    // One element is set to a recognizable value, so finding 0.001 in the effect shows that this
    // matrix was uploaded.
    worldToTexture.elem[0][0] = 0.001;
    environment->SetHeightMap(Marova::AsTextureHandle(view), &worldToTexture, nullptr, nullptr);
    auto values = GridDrawValues();
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->Bool("hasHeightMap"));
    EXPECT_EQ(values->Resource("heightMap"), view);
    EXPECT_FLOAT_EQ(values->Values("heightMapMatrix")[0], 0.001f);
    EXPECT_FALSE(values->Bool("hasDepthMap"));
    const Marova::BreakingWavesParameters& breakers = environment->GetBreakingWavesParameters();
    EXPECT_FLOAT_EQ(values->Float("breakerWavelength"), breakers.wavelength);
    EXPECT_FLOAT_EQ(values->Float("kexp"), breakers.kexp);
    EXPECT_FLOAT_EQ(values->Float("surgeDepth"), breakers.surgeDepth);
    EXPECT_EQ(values->Values("breakerDirection"), Floats({1, 0, 0, 1}));

    // Without a height map the flag goes off and the old view stays.
    environment->SetHeightMap(0, &worldToTexture, nullptr, nullptr);
    values = GridDrawValues();
    ASSERT_TRUE(values);
    EXPECT_FALSE(values->Bool("hasHeightMap"));
    EXPECT_EQ(values->Resource("heightMap"), view);
    // The effect still holds the old view, as just checked, so the ocean has to go before the test
    // releases the view and its texture.
    DeleteOcean();
    view->Release();
    texture->Release();
}

TEST_F(GridEffectContainerTest, AnEffectWithoutARequiredVariableIsReportedAndNotDrawn)
{
    ASSERT_TRUE(InitializeEnvironment());
    // Replaced before the ocean exists, so the first build of the grid effect already meets the
    // cut file. The missing variable is found while drawing, and the draw is given up.
    loader.Replace("flat-fft.fx", ReplaceOnce(ReadOceanResource("flat-fft.fx"), "float4 plane;", ""));
    ASSERT_TRUE(CreateOcean());
    DrawOcean(1.0);
    EXPECT_TRUE(messages.DebugContains("Null effect variable(s) in DX11 projected grid shader"));
    EXPECT_TRUE(DrawsWith("flat-fft.fx").empty());
}

TEST_F(GridEffectContainerTest, ThePatchNeedsItsAntiAliasingVariableButNotTheGridEffect)
{
    ASSERT_TRUE(InitializeEnvironment());
    // Cuts a variable the patch shader needs. The grid's own file is left whole, so the failure
    // can come from the patch effect alone.
    loader.Replace("flat-fft-patch.fx",
                   ReplaceOnce(ReadOceanResource("flat-fft-patch.fx"), "float antiAliasing;", ""));
    ASSERT_TRUE(CreateOcean());
    const Marova::Matrix4 model;
    Marova::Camera* camera = environment->GetDefaultCamera();
    EXPECT_FALSE(Grid()->SetPatchShader(1.0, 12, 0, false, &model, true, false, false, nullptr, camera));
    EXPECT_TRUE(messages.DebugContains("Null effect variable(s) in DX11 patch shader"));
    // The container keeps the effects it was built with, so a new ocean is needed before the other
    // files can take effect.
    DeleteOcean();

    // Puts the patch file back before the grid file is hidden, which turns the situation round: a
    // whole patch effect next to a grid effect that can't load.
    loader.Reset();
    loader.Hide("flat-fft.fx");
    ASSERT_TRUE(CreateOcean());
    Marova::ProjectedGridDirectX11ContextFX* container = Grid()->GetEffectContainer(context, camera);
    // The stride is set before the parameters are uploaded, in place of SetPatchShader, so that
    // the upload is tested by itself.
    container->SetPatchVertexStride(12);
    EXPECT_TRUE(container->SetPatchParameters(model, true, camera)) << "the patch's upload does without the grid effect";
}
