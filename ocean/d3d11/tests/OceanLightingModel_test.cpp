// The Direct3D 11 lighting model: its five textures and the light,
// reflection and foam values at the grid's draw.
#include "support/DirectX11Ocean.h"

#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/water/OceanLightingModelDirectX11.h"

#include <Marova/Configuration.h>

#include "grid/ProjectedGrid.h"

using namespace MarovaTest;
using Marova::OceanLightingModelDirectX11;

namespace {

// Adds to the ocean fixture a way to read the effect values of one fresh grid draw, and a list of
// texture views that it owns until the ocean is gone.
class OceanLightingModelTest : public DirectX11OceanTest {
protected:
    // The cast is unchecked and relies on the ocean having been created on the Direct3D 11 device,
    // so call this only after CreateOcean. The model stays the grid's; the caller must not delete
    // it.
    OceanLightingModelDirectX11* Model() const
    {
        return static_cast<OceanLightingModelDirectX11*>(ocean->GetProjectedGrid()->GetLightingModel());
    }

    // Clears the log first, so the one draw expected is that of this call and not of an earlier
    // frame. The time is 1.0 on each call, so what changes between two results comes from the
    // environment and not from the clock. Returns null if nothing was drawn, which callers must
    // check.
    std::shared_ptr<const D3D11Test::EffectValues> GridDrawValues()
    {
        D3D11Test::ClearLog(context);
        DrawOcean(1.0);
        const std::vector<D3D11Test::DrawCall> draws = DrawsWith("flat-fft.fx");
        EXPECT_EQ(draws.size(), 1u) << messages.DebugText();
        return draws.empty() ? nullptr : draws[0].effect;
    }

    // A shader-resource view of a small texture of its own.
    ID3D11ShaderResourceView* MakeView()
    {
        ID3D11Texture2D* texture = MakeTexture(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
        ID3D11ShaderResourceView* view = nullptr;
        EXPECT_EQ(device->CreateShaderResourceView(texture, nullptr, &view), S_OK);
        // The view holds its own reference to the texture, so dropping this one leaves the texture
        // alive for as long as the view.
        texture->Release();
        views.push_back(view);
        return view;
    }

    // The order matters: the ocean goes first because its effect may still refer to the views,
    // then the views, and last the base fixture's own teardown.
    void TearDown() override
    {
        DeleteOcean();
        for (ID3D11ShaderResourceView* view : views) view->Release();
        DirectX11OceanTest::TearDown();
    }

    std::vector<ID3D11ShaderResourceView*> views;
};

// Gives a vector in the form in which the effect reports it, four floats with w at 1. Narrowing to
// float here is what lets the tests compare with exact equality.
std::vector<float> Point(const Marova::Vector3& v)
{
    return {float(v.x), float(v.y), float(v.z), 1.0f};
}

} // namespace

// Draws three times: without maps, with both maps set, and with both taken away again. The last
// step shows what remains of a map once it has been used.
TEST_F(OceanLightingModelTest, LightReflectionsAndFoamReachTheGridDraw)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    // The direction already has length 1 (0.36 + 0.64), so normalizing it would not change it
    // beyond rounding. The expected value is still read back from the environment and not repeated
    // by hand.
    environment->SetDirectionalLight(Marova::Vector3(0, 0.6, 0.8), Marova::Vector3(0.9, 0.8, 0.7));
    environment->SetAmbientLight(0.1, 0.2, 0.3);
    auto values = GridDrawValues();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->Values("L"), Point(environment->GetLightDirection()));
    EXPECT_EQ(values->Values("lightColor"), Point(Marova::Vector3(0.9, 0.8, 0.7)));
    EXPECT_EQ(values->Values("ambientColor"), Point(Marova::Vector3(0.1, 0.2, 0.3)));
    EXPECT_EQ(values->Values("refractColor"), Point(*Model()->GetRefractColor()));
    EXPECT_FLOAT_EQ(values->Float("shininess"), float(Model()->GetShininess()));
    EXPECT_FLOAT_EQ(values->Float("foamScale"), Model()->GetFoamScale());
    EXPECT_FLOAT_EQ(values->Float("foamBlend"), Model()->GetFoamBlend());
    EXPECT_FALSE(values->Bool("hasEnvMap"));
    EXPECT_EQ(values->Resource("cubeMap"), nullptr);
    EXPECT_FALSE(values->Bool("hasPlanarReflectionMap"));
    // The five textures are compared by view pointer, so two of them swapped in the effect would
    // fail even if both were valid.
    EXPECT_EQ(values->Resource("foamTex"), Model()->GetFoamTexture().view);
    EXPECT_EQ(values->Resource("noiseTex"), Model()->GetNoiseTexture().view);
    EXPECT_EQ(values->Resource("washTex"), Model()->GetWashTexture().view);
    EXPECT_EQ(values->Resource("breakerTex"), Model()->GetBreakerTexture().view);
    EXPECT_EQ(values->Resource("hullWakeTexture"), Model()->GetHullWakeTexture().view);

    // Two separate views, so that a cube map bound in the planar map's place would be noticed.
    ID3D11ShaderResourceView* cubeMap = MakeView();
    ID3D11ShaderResourceView* planar = MakeView();
    environment->SetEnvironmentMap(Marova::AsTextureHandle(cubeMap), Marova::Matrix3());
    environment->SetPlanarReflectionMap(Marova::AsTextureHandle(planar), Marova::Matrix3(), 0.25f);
    values = GridDrawValues();
    ASSERT_TRUE(values);
    EXPECT_TRUE(values->Bool("hasEnvMap"));
    EXPECT_EQ(values->Resource("cubeMap"), cubeMap);
    EXPECT_TRUE(values->Bool("hasPlanarReflectionMap"));
    EXPECT_EQ(values->Resource("planarReflectionMap"), planar);
    EXPECT_FLOAT_EQ(values->Float("planarReflectionDisplacementScale"), 0.25f);

    // A handle of 0 takes a map away. The two maps then differ: both flags go false, but only the
    // planar map's resource becomes null. For the cube map the flag alone tells whether it is in
    // use, and its view has to outlive the ocean.
    environment->SetEnvironmentMap(0, Marova::Matrix3());
    environment->SetPlanarReflectionMap(0, Marova::Matrix3(), 0.25f);
    values = GridDrawValues();
    ASSERT_TRUE(values);
    EXPECT_FALSE(values->Bool("hasEnvMap"));
    EXPECT_EQ(values->Resource("cubeMap"), cubeMap) << "the cube map keeps its last view";
    EXPECT_FALSE(values->Bool("hasPlanarReflectionMap"));
    EXPECT_EQ(values->Resource("planarReflectionMap"), nullptr);
}

// Each row is run twice with new models: once with the file hidden from the loader, once with the
// file present but its texture creation failing. Both times Initialize must return false and name
// the texture in its message.
TEST_F(OceanLightingModelTest, EachMissingOrBrokenTextureIsReported)
{
    // The creation number is the position of the texture in the model's loading order, counted
    // from 1: foam, wash, breaker, hull wake, noise. Changing that order in the model means
    // renumbering the rows.
    struct Case {
        const char* file;
        bool hiRes;
        const char* missing;
        unsigned creation;  // which texture load to fail
        const char* creationFailed;
    };
    const Case cases[] = {
        {"lightfoam.bmp", false, "Could not load whitecaps texture.", 1, "Failed to create the DX11 foam texture."},
        {"lightfoam-hires.bmp", true, "Could not load whitecaps texture.", 1, "Failed to create the DX11 foam texture."},
        {"wash.bmp", false, "Could not load wash texture.", 2, "Failed to create the DX11 wash texture."},
        {"breaker.bmp", false, "Could not load breaker texture.", 3, "Failed to create the DX11 breaker texture."},
        {"hull-wake.bmp", false, "Could not load hull wake texture.", 4, "Failed to create the DX11 hull wake texture."},
        {"perlin.bmp", false, "Failed to load the DX11 noise texture.", 5, "Failed to create DX11 noise texture."},
    };
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    // The working ocean only lends its grid. The models under test are separate objects, so their
    // failures do not touch the ocean's own model.
    Marova::ProjectedGrid* grid = ocean->GetProjectedGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Set in each round, and before the models exist, so the high resolution choice of the
        // second row does not carry over into the wash row.
        Marova::Configuration::Set("hi-res-foam", c.hiRes ? "yes" : "no");
        // Undoes the hiding of the round before; without it the files hidden so far would add up
        // and the first of them would fail in place of this one.
        loader.Reset();
        loader.Hide(c.file);
        messages.debug.clear();
        OceanLightingModelDirectX11 missing(environment.get());
        EXPECT_FALSE(missing.Initialize(grid));
        EXPECT_TRUE(messages.DebugContains(c.missing)) << messages.DebugText();

        // Brings the hidden file back and empties the messages, so the second half can fail only
        // at creation and the first half's report cannot be taken for its own.
        loader.Reset();
        messages.debug.clear();
        OceanLightingModelDirectX11 broken(environment.get());
        {
            // Fails the call with the given number. For the breaker row that is 3: foam and wash
            // are created and the third creation fails. The inner block ends the failure before
            // the next round creates textures.
            D3DTest::ScopedFailure failure("D3DX11CreateTextureFromMemory", c.creation);
            EXPECT_FALSE(broken.Initialize(grid));
        }
        EXPECT_TRUE(messages.DebugContains(c.creationFailed)) << messages.DebugText();
    }
}

TEST_F(OceanLightingModelTest, AGridEffectWithoutTheHullWakeTextureIsReportedOnceAndStillLit)
{
    ASSERT_TRUE(InitializeEnvironment());
    // The altered source has to be in the loader before CreateOcean, so that the grid effect is
    // built from it.
    loader.Replace("flat-fft.fx",
                   ReplaceOnce(ReadOceanResource("flat-fft.fx"), "TEXTURE2D(hullWakeTexture);", ""));
    ASSERT_TRUE(CreateOcean());
    auto values = GridDrawValues();
    ASSERT_TRUE(values);
    // The other textures must still arrive: one variable that is not found must not stop the model
    // from setting the rest.
    EXPECT_EQ(values->Resource("foamTex"), Model()->GetFoamTexture().view);
    // A second draw with the same effect. A report made on each draw would bring the count below
    // to 2.
    GridDrawValues();
    int reports = 0;
    // The debug messages are not cleared in this test, and GridDrawValues clears only the draw
    // log, so the count covers the creation and both draws.
    for (const std::string& message : messages.debug)
        if (message.find("Null effect variable found in the DX11 ocean lighting model.") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}
