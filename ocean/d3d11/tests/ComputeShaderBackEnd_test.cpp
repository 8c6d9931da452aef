// The ocean on Direct3D 11 with the compute-shader FFT module in its
// resource folder: chosen at feature level 11_0, falling back when the
// device runs no compute work, and writing the water model's textures
// through their unordered-access views when it does.
#include "support/DirectX11Ocean.h"

#include "d3d11/water/FFTWaterModelDirectX11.h"

#include <Marova/Configuration.h>

#include "fft/FFT.h"

using namespace MarovaTest;

namespace {

// Fixture for an ocean that may pick the compute-shader transform. A test that wants compute work
// to run calls Recreate with recordComputeWork first; without it the transform's set-up fails and
// the fallback is exercised.
class ComputeShaderBackEndTest : public DirectX11OceanTest {
protected:
    bool CreateOceanWithModules()
    {
        if (!InitializeEnvironment()) return false;
        // This has to be set before CreateOcean, because the water model chooses its transform
        // while the ocean is being made.
        Marova::Configuration::Set("fft-force-cpu", "no");
        return CreateOcean();
    }

    Marova::FFTWaterModelDirectX11* Model() const
    {
        // The cast is unchecked, so call this only after CreateOceanWithModules has succeeded.
        return static_cast<Marova::FFTWaterModelDirectX11*>(ocean->GetWaterModel());
    }
};

} // namespace

TEST_F(ComputeShaderBackEndTest, ADeviceWithoutComputeWorkFallsBackToTheNextTransform)
{
    ASSERT_TRUE(CreateOceanWithModules()) << messages.DebugText();
    // The three messages trace the path: the compute module is chosen first, its Setup then fails,
    // and only that failure moves the choice on to the IPP transform.
    EXPECT_TRUE(messages.DebugContains("(INFO) Using FFTComputeShader")) << messages.DebugText();
    EXPECT_TRUE(messages.DebugContains("IFFTComputeShader::Setup failed."));
    EXPECT_TRUE(messages.DebugContains("FFT::Setup failed; falling back to the IPP implementation."));
    EXPECT_FALSE(Model()->GetFFT()->WritesOutputTextures());
    // Unordered-access views are made only for a transform that writes the textures itself.
    EXPECT_EQ(Model()->GetDisplacementRecord()->unorderedAccessView, nullptr);
    BindHostTargets();
    DrawOcean(1.0);
    EXPECT_EQ(DrawsWith("flat-fft.fx").size(), 1u);
}

TEST_F(ComputeShaderBackEndTest, ComputeWorkWritesTheWaterModelsTexturesWhichOnlyGetTheirMipLevels)
{
    D3D11Test::DeviceOptions options;
    options.recordComputeWork = true;
    // The device is replaced before the ocean exists, since Direct3D objects belong to the device
    // that made them.
    Recreate(options);
    ASSERT_TRUE(CreateOceanWithModules()) << messages.DebugText();
    ASSERT_STREQ(Model()->GetFFTName(), "DirectX11 Compute Shader");
    const Marova::FFTTextureDirectX11* displacement = Model()->GetDisplacementRecord();
    const Marova::FFTTextureDirectX11* slopeFoam = Model()->GetSlopeFoamRecord();
    ASSERT_NE(displacement->unorderedAccessView, nullptr);
    ASSERT_NE(slopeFoam->unorderedAccessView, nullptr);
    EXPECT_EQ(slopeFoam->stagingTexture, nullptr);
    D3D11_TEXTURE2D_DESC description;
    displacement->texture->GetDesc(&description);
    // Direct3D 11 allows unordered access only on default-usage textures, so the dynamic usage of
    // the CPU path cannot serve here.
    EXPECT_EQ(description.Usage, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(description.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS));

    BindHostTargets();
    DrawOcean(1.0);
    const std::vector<D3D11Test::DrawCall> calls = D3D11Test::DrawCalls(context);
    std::vector<D3D11Test::DrawCall> dispatches;
    // Draws and dispatches share one log, so the dispatches are picked out by kind.
    for (const D3D11Test::DrawCall& call : calls)
        if (call.kind == D3D11Test::CallKind::Dispatch) dispatches.push_back(call);
    ASSERT_EQ(dispatches.size(), 3u);
    // The last of the frame's three dispatches writes both results at once, displacement in slot 0
    // and slope foam in slot 1.
    EXPECT_EQ(dispatches[2].state.computeUnorderedAccessViews[0], displacement->unorderedAccessView);
    EXPECT_EQ(dispatches[2].state.computeUnorderedAccessViews[1], slopeFoam->unorderedAccessView);
    for (const D3D11Test::Command& command : D3D11Test::Commands(context))
        EXPECT_FALSE(command.name == "Map" && command.object == displacement->texture) << "no texel passes the CPU";
    const std::vector<std::string> names = D3D11Test::CommandNames(context);
    // An unordered-access view covers a single mip level, so the slope foam's smaller levels still
    // have to be generated after the dispatch.
    EXPECT_NE(std::find(names.begin(), names.end(), "GenerateMips"), names.end());
    ASSERT_EQ(DrawsWith("flat-fft.fx").size(), 1u);
    EXPECT_EQ(DrawsWith("flat-fft.fx")[0].effect->Resource("displacementMap"), displacement->shaderResourceView);
}

TEST_F(ComputeShaderBackEndTest, AFailedUnorderedAccessViewIsReportedAndLeavesNoWaterModel)
{
    D3D11Test::DeviceOptions options;
    options.recordComputeWork = true;
    Recreate(options);
    ASSERT_TRUE(CreateOceanWithModules());
    const Marova::WaterModelInitRecord record{false, false, ocean->GetProjectedGrid()};
    // The texture views are the last two made.
    D3DTest::ResetFailures();
    {
        // A trial run counts the views one Initialize makes, so the cases need no fixed number.
        // With a count of 7, the 6th would be the displacement view and the 7th the slope-foam
        // view.
        Marova::FFTWaterModelDirectX11 model(environment.get(), Marova::JONSWAP, 0);
        ASSERT_TRUE(model.Initialize(record, false));
    }
    const unsigned views = D3DTest::CallCount("ID3D11Device::CreateUnorderedAccessView");
    // Failures are numbered from 1, so at least two views are needed for views - 1 to name a real
    // call.
    ASSERT_GE(views, 2u);
    struct Case {
        unsigned nth;
        const char* message;
    };
    for (const Case& c : {Case{views - 1, "CreateUnorderedAccessView failed on the displacement texture."},
                          Case{views, "CreateUnorderedAccessView failed for the slopeFoamTexture."}}) {
        messages.debug.clear();
        Marova::FFTWaterModelDirectX11 model(environment.get(), Marova::JONSWAP, 0);
        // Declared after the model, the failure is armed for Initialize alone and is lifted before
        // the model is destroyed.
        D3DTest::ScopedFailure failure("ID3D11Device::CreateUnorderedAccessView", c.nth);
        EXPECT_FALSE(model.Initialize(record, false));
        EXPECT_TRUE(messages.DebugContains(c.message)) << messages.DebugText();
    }
}
