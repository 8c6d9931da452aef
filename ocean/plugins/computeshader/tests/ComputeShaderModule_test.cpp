// The compute-shader plug-in module as built, driven through its interface:
// its factory and set-up, the three kernels dispatched in sixteen-by-sixteen
// groups with their bindings and constants around the inverse transform,
// the staging copies and the queries answered from them.
#include "KernelConstants.h"
#include "support/PluginModule.h"

#include <HeadlessDevice.h>

#include <Marova/FFTSetupParams.h>
#include <Marova/FFTTextureDirectX11.h>
#include <Marova/IFFTComputeShader.h>
#include <Marova/ResourceLoader.h>

#include <cmath>
#include <complex>
#include <cstring>

using MarovaPluginTest::CountingAllocator;
using MarovaPluginTest::PluginModule;

namespace {

// Owns the loaded module, one back-end object at a time and the textures lent to it. A test picks
// its device first, then calls Make, then drives fft; TearDown takes these apart in the opposite
// order. The recording device logs compute work, which lets tests inspect dispatches, bindings and
// copies after a step.
class ComputeShaderModuleTest : public HeadlessDevice {
protected:
    void SetUp() override
    {
        HeadlessDevice::SetUp();
        ASSERT_TRUE(module.IsOpen()) << module.Error();
        factory = module.Find<Marova::GetIFFTComputeShaderFunction>("GetIFFTComputeShader");
        ASSERT_NE(factory, nullptr);
    }

    // The back-end object goes first, while its device and the views it borrowed still exist. The
    // base class comes last because it owns the device. Destroy accepts a null fft, so this also
    // works after SetUp has failed.
    void TearDown() override
    {
        Destroy();
        for (ID3D11Texture2D*& texture : textures)
            if (texture) texture->Release();
        for (ID3D11UnorderedAccessView*& view : views)
            if (view) view->Release();
        HeadlessDevice::TearDown();
    }

    // Replaces the fixture's device, so it has to run before Make and MakeTextures, which both use
    // whatever device is current.
    void UseRecordingDevice(D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0)
    {
        D3D11Test::DeviceOptions options;
        options.featureLevel = level;
        options.recordComputeWork = true;
        Recreate(options);
    }

    // The 512 by 256 area on the default 32 by 16 grid gives a spacing of 16 in both directions,
    // which the expected spray positions rely on.
    Marova::FFTSetupParams Params(bool readback, bool spray) const
    {
        Marova::FFTSetupParams params = {};
        params.gridSizeX = 512.0f;
        params.gridSizeY = 256.0f;
        params.worldScale = 1.0f;
        params.heightReadback = readback;
        params.enableSpray = spray;
        params.sprayThreshold = 0.5f;
        params.gravity = 9.81f;
        params.graphicsAPI = Marova::FFTSetupParams::API_DIRECTX11;
        params.d3d11Device = device;
        return params;
    }

    // When Setup fails, fft still points at the object, so queries on it can be tested. Destroy
    // must run before the next Make, or the earlier object is lost.
    bool Make(bool readback, bool spray, unsigned nx = 32, unsigned ny = 16)
    {
        fft = factory(&allocator);
        const Marova::FFTSetupParams params = Params(readback, spray);
        return fft && fft->Setup(nx, ny, 3, &loader, &params);
    }

    // Follows the host's protocol: Cleanup releases what the object holds, then its memory is
    // freed with no destructor call. Clearing fft makes a second call harmless.
    void Destroy()
    {
        if (!fft) return;
        fft->Cleanup();
        allocator.Free(fft);
        fft = nullptr;
    }

    // Two RGBA float textures with unordered-access views, as the water model makes them.
    void MakeTextures(Marova::FFTTextureDirectX11& displacement, Marova::FFTTextureDirectX11& slopeFoam)
    {
        // The records only lend the pointers; the fixture's arrays keep the references until
        // TearDown.
        Marova::FFTTextureDirectX11* records[2] = {&displacement, &slopeFoam};
        for (int i = 0; i < 2; ++i) {
            textures[i] = MakeTexture(32, 16, DXGI_FORMAT_R32G32B32A32_FLOAT,
                                      D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS);
            D3D11_UNORDERED_ACCESS_VIEW_DESC view = {};
            view.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
            view.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
            ASSERT_EQ(device->CreateUnorderedAccessView(textures[i], &view, &views[i]), S_OK);
            *records[i] = Marova::FFTTextureDirectX11{textures[i], nullptr, nullptr, views[i]};
        }
    }

    // One more row and column than the grid: 33 * 17 = 561 values for 32 by 16. The remainders by
    // 7 and 5 give the two parts different patterns, so swapped or shifted data would show;
    // element 8, for instance, is (0.01, -0.06).
    std::vector<std::complex<float>> H0(unsigned nx = 32, unsigned ny = 16) const
    {
        std::vector<std::complex<float>> h0((nx + 1) * (ny + 1));
        for (std::size_t i = 0; i < h0.size(); ++i) h0[i] = {0.01f * float(i % 7), -0.02f * float(i % 5)};
        return h0;
    }

    // Declared first and therefore destroyed last among these members. The code behind fft lives
    // in the module, so the object has to be gone before the module closes.
    PluginModule module{"MarovaComputeShader"};
    Marova::GetIFFTComputeShaderFunction factory = nullptr;
    CountingAllocator allocator;
    Marova::ResourceLoader loader{HALVANE_RESOURCE_DIR "/ocean/"};
    Marova::IFFTComputeShader* fft = nullptr;
    ID3D11Texture2D* textures[2] = {};
    ID3D11UnorderedAccessView* views[2] = {};
};

} // namespace

// The factory makes exactly one allocation, the object itself, and passes a failed allocation on
// as null.
TEST_F(ComputeShaderModuleTest, TheFactoryBuildsThroughTheAllocatorItIsGiven)
{
    fft = factory(&allocator);
    ASSERT_NE(fft, nullptr);
    EXPECT_EQ(allocator.allocations, 1);
    Destroy();
    EXPECT_EQ(allocator.frees, 1);

    CountingAllocator failing;
    failing.fail = true;
    EXPECT_EQ(factory(&failing), nullptr);
    // With no allocator given, the module falls back to the default one, so the memory must go
    // back through Marova::Allocator() and not through the fixture's counter. The object is kept
    // out of fft for that reason.
    Marova::IFFTComputeShader* own = factory(nullptr);
    ASSERT_NE(own, nullptr);
    own->Cleanup();
    Marova::Allocator().Free(own);
}

// Covers two separate reasons for refusal: a device that does not run compute work, and one that
// records it but stops at feature level 10_1. A query on an object whose set-up failed must still
// answer 0.
TEST_F(ComputeShaderModuleTest, ADeviceThatRunsNoComputeWorkFailsTheSetUpCleanly)
{
    ASSERT_FALSE(Make(true, true));
    EXPECT_EQ(fft->GetHeight(0.5f, 0.5f, false), 0.0f);
    Destroy();
    EXPECT_THAT(D3D11Test::LiveObjects(device), ::testing::SizeIs(1)) << "only the immediate context";

    UseRecordingDevice(D3D_FEATURE_LEVEL_10_1);
    ASSERT_FALSE(Make(true, false));
    // Destroy calls Cleanup again, so Cleanup has to leave its pointers null.
    fft->Cleanup();  // twice releases nothing twice
    Destroy();
}

// No Setup is needed: the answer depends on the device passed in, so the same object can judge
// both devices.
TEST_F(ComputeShaderModuleTest, IsCompatibleFromFeatureLevel11)
{
    fft = factory(&allocator);
    EXPECT_TRUE(fft->IsCompatible(device));
    EXPECT_FALSE(fft->IsCompatible(nullptr));
    UseRecordingDevice(D3D_FEATURE_LEVEL_10_1);
    EXPECT_FALSE(fft->IsCompatible(device));
}

// Spray needs two staging copies because a spray point combines the foam with the height and
// displacement. Height read-back needs just the results copy, and with both switched on that copy
// is shared, giving 2 and not 3.
TEST_F(ComputeShaderModuleTest, TheSetUpCompilesTheThreeKernelsAndMakesStagingAsAskedFor)
{
    UseRecordingDevice();
    struct Case {
        bool readback;
        bool spray;
        std::size_t stagingBuffers;
    };
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 2}}) {
        SCOPED_TRACE(std::to_string(c.readback) + std::to_string(c.spray));
        // Each case compiles the kernels afresh, so the log must be emptied for the list of entry
        // points to match.
        D3D11Test::ClearCompileLog();
        const std::size_t before = D3D11Test::LiveObjectCount(device, "ID3D11Buffer");
        ASSERT_TRUE(Make(c.readback, c.spray));
        std::vector<std::string> entries;
        for (const D3D11Test::CompileRecord& record : D3D11Test::CompileLog()) {
            EXPECT_EQ(record.sourceName, "FFTWaterModel.hlsl");
            EXPECT_EQ(record.target, "cs_5_0");
            EXPECT_TRUE(record.macros.empty());
            EXPECT_EQ(record.flags1, D3DCOMPILE_ENABLE_STRICTNESS);
            entries.push_back(record.entryPoint);
        }
        EXPECT_EQ(entries, (std::vector<std::string>{"ProcessWater", "FlipSigns", "ComputeTextures"}));
        // Temporary (2) and precompute (1) buffers, h0, spectra, output,
        // results, foam, dispersion, the constants, and the staging copies.
        EXPECT_EQ(D3D11Test::LiveObjectCount(device, "ID3D11Buffer") - before, 10 + c.stagingBuffers);
        // With neither option there is no staging copy to read, and the queries must fall back to
        // 0 and to no points.
        if (!c.readback && !c.spray) {
            EXPECT_EQ(fft->GetHeight(0.5f, 0.5f, false), 0.0f);
            Marova::SprayPointVector points;
            fft->GetSprayPoints(points, false);
            EXPECT_TRUE(points.empty());
        }
        Destroy();
        EXPECT_EQ(D3D11Test::LiveObjectCount(device, "ID3D11Buffer"), before);
    }
}

// Checks one full step from the command log: the order of work, what each dispatch had bound, the
// constants and the uploaded inputs.
TEST_F(ComputeShaderModuleTest, AStepDispatchesTheKernelsAroundTheInverseTransform)
{
    UseRecordingDevice();
    ASSERT_TRUE(Make(true, true));
    Marova::FFTTextureDirectX11 displacement, slopeFoam;
    MakeTextures(displacement, slopeFoam);
    ASSERT_TRUE(fft->SetOutputTextures(&displacement, &slopeFoam));
    // The refused call must keep the views from the call before; the later checks of views[0] and
    // views[1] depend on it.
    EXPECT_FALSE(fft->SetOutputTextures(&displacement, nullptr));
    const std::vector<std::complex<float>> h0 = H0();
    // Drops the commands of the set-up, so the log below holds this step alone.
    D3D11Test::ClearLog(context);
    ASSERT_TRUE(fft->TransformEndToEnd(h0.data(), 2.5f, 0.1f, 1.3f, 40.0f, 0.0f, true));

    std::vector<std::string> work;
    for (const std::string& name : D3D11Test::CommandNames(context))
        if (name == "Dispatch" || name == "InverseTransform" || name == "CopyResource") work.push_back(name);
    // The dispatches are ProcessWater, FlipSigns and ComputeTextures in that order. The copies
    // come after FlipSigns has produced the results but before ComputeTextures writes the foam, so
    // the foam copy holds the field as it stood before this step's last dispatch.
    EXPECT_EQ(work, (std::vector<std::string>{"Dispatch", "InverseTransform", "Dispatch", "CopyResource", "CopyResource",
                                              "Dispatch"}));
    const std::vector<D3D11Test::DrawCall> dispatches = D3D11Test::DrawCalls(context);
    ASSERT_EQ(dispatches.size(), 3u);
    for (const D3D11Test::DrawCall& dispatch : dispatches) {
        // Groups cover 16 by 16 cells: 32 / 16 = 2 across and 16 / 16 = 1 down.
        EXPECT_EQ(dispatch.groups[0], 2u);
        EXPECT_EQ(dispatch.groups[1], 1u);
        EXPECT_EQ(dispatch.groups[2], 1u);
        EXPECT_NE(dispatch.state.StageOf(D3D11Test::Stage::Compute).constantBuffers[0], nullptr);
    }
    // ComputeTextures writes the renderer's textures and the foam.
    EXPECT_EQ(dispatches[2].state.computeUnorderedAccessViews[0], views[0]);
    EXPECT_EQ(dispatches[2].state.computeUnorderedAccessViews[1], views[1]);
    EXPECT_NE(dispatches[2].state.computeUnorderedAccessViews[2], nullptr);
    // FlipSigns reads what ProcessWater wrote after the transform.
    EXPECT_NE(dispatches[1].state.StageOf(D3D11Test::Stage::Compute).shaderResources[0], nullptr);
    // The step must unbind what it used. Direct3D 11 will not let a texture be read by a shader
    // while it is still bound for unordered access, and the renderer reads these textures next.
    const D3D11Test::PipelineState after = D3D11Test::CaptureState(context);
    EXPECT_EQ(after.StageOf(D3D11Test::Stage::Compute).shader, nullptr);
    EXPECT_EQ(after.computeUnorderedAccessViews[0], nullptr);

    // The constants of register b0.
    const D3D11Test::DrawCall& process = dispatches[0];
    ID3D11Buffer* constants = process.state.StageOf(D3D11Test::Stage::Compute).constantBuffers[0];
    const std::vector<unsigned char> bytes = D3D11Test::ReadSubresource(constants);
    ASSERT_EQ(bytes.size(), 48u);
    KernelConstants written;
    std::memcpy(&written, bytes.data(), sizeof written);
    EXPECT_EQ(written.time, 2.5f);
    EXPECT_EQ(written.nx, 32u);
    EXPECT_EQ(written.ny, 16u);
    EXPECT_EQ(written.depth, 40.0f);
    EXPECT_EQ(written.sizeX, 512.0f);
    EXPECT_EQ(written.sizeY, 256.0f);
    // Both values are twice the grid spacing of 16: 2 * 512 / 32 and 2 * 256 / 16.
    EXPECT_EQ(written.cellX, 32.0f);
    EXPECT_EQ(written.cellY, 32.0f);
    EXPECT_EQ(written.choppiness, 1.3f);
    EXPECT_EQ(written.deltaTime, 0.1f);

    // ProcessWater's inputs: h0 as given and the dispersion table.
    ID3D11ShaderResourceView* const* inputs = process.state.StageOf(D3D11Test::Stage::Compute).shaderResources;
    ID3D11Resource* resource = nullptr;
    // GetResource adds a reference, so each resource is released once its contents have been read.
    inputs[0]->GetResource(&resource);
    const std::vector<std::complex<float>> uploaded = D3D11Test::ReadAs<std::complex<float>>(resource);
    resource->Release();
    EXPECT_EQ(uploaded, h0);
    inputs[1]->GetResource(&resource);
    const std::vector<float> omega = D3D11Test::ReadAs<float>(resource);
    resource->Release();
    ASSERT_EQ(omega.size(), 32u * 16);
    // Cell (x 17, y 8): k = 2 pi / 512 along x only.
    const float k = 6.2831855f / 512.0f;
    // The table is centred, with zero frequency at (16, 8), so column 17 is one step of 2 pi /
    // 512, about 0.01227. With gravity 9.81 and depth 40 the finite-depth relation gives about
    // 0.234. The loop period of 0 leaves that value unadjusted.
    EXPECT_NEAR(omega[8 * 32 + 17], std::sqrt(std::tanh(k * 40.0f) * k * 9.81f), 1e-6f);
    EXPECT_EQ(omega[8 * 32 + 16], 0.0f) << "k = 0 at the centre";

    // The same depth and loop period do not upload the table again.
    D3D11Test::ClearLog(context);
    // Only the time differs and h0Changed is false, so neither h0 nor the table should be mapped;
    // the first step needed three maps.
    ASSERT_TRUE(fft->TransformEndToEnd(h0.data(), 2.6f, 0.1f, 1.3f, 40.0f, 0.0f, false));
    int maps = 0;
    for (const std::string& name : D3D11Test::CommandNames(context)) maps += name == "Map";
    EXPECT_EQ(maps, 1) << "only the constants";
}

// The recording device does not run the shaders, so the test writes the field values into the
// staging copies itself and then checks how queries read them.
TEST_F(ComputeShaderModuleTest, QueriesReadTheStagingCopies)
{
    UseRecordingDevice();
    ASSERT_TRUE(Make(true, true));
    const std::vector<std::complex<float>> h0 = H0();
    // The step has to come first, because its CopyResource commands reveal the staging buffers. It
    // succeeds although no output textures were set.
    ASSERT_TRUE(fft->TransformEndToEnd(h0.data(), 1.0f, 0.1f, 2.0f, 40.0f, 0.0f, true));
    // What the kernels would have written: h, Dx, Dz and the foam.
    const std::size_t cells = 32 * 16;
    // The three fields lie one after another, 512 floats each. Cell (8, 5) is index 5 * 32 + 8 =
    // 168 for the height, 680 for Dx and 1192 for Dz.
    std::vector<float> fields(3 * cells, 0.0f);
    std::vector<float> foam(cells, 0.0f);
    fields[5 * 32 + 8] = 1.5f;                // h at (8, 5)
    fields[cells + 5 * 32 + 8] = 0.25f;       // Dx
    fields[2 * cells + 5 * 32 + 8] = -0.5f;   // Dz
    foam[5 * 32 + 8] = 0.9f;
    foam[2 * 32 + 20] = 0.7f;
    foam[9 * 32 + 3] = 0.5f;                  // at the threshold: no spray
    ID3D11Buffer* results = nullptr;
    ID3D11Buffer* foamCopy = nullptr;
    // The logged object is the target of the copy. Size tells the two apart: the results take 3 *
    // 512 * 4 = 6144 bytes and the foam 2048.
    for (const D3D11Test::Command& command : D3D11Test::Commands(context))
        if (command.name == "CopyResource") {
            ID3D11Buffer* target = static_cast<ID3D11Buffer*>(const_cast<void*>(command.object));
            D3D11_BUFFER_DESC description;
            target->GetDesc(&description);
            (description.ByteWidth == 3 * cells * 4 ? results : foamCopy) = target;
        }
    ASSERT_NE(results, nullptr);
    ASSERT_NE(foamCopy, nullptr);
    D3D11Test::WriteSubresource(results, 0, fields.data());
    D3D11Test::WriteSubresource(foamCopy, 0, foam.data());

    // Adding 0.5 aims at the middle of the cell, so rounding in the division cannot tip the lookup
    // into a neighbour.
    EXPECT_EQ(fft->GetHeight((8 + 0.5f) / 32, (5 + 0.5f) / 16, false), 1.5f);
    // The coordinate u = 1 lies on the far edge, where the lookup must still land on a cell inside
    // the field.
    EXPECT_EQ(fft->GetHeight(1.0f, 0.5f, false), 0.0f);
    float dx = 0, dz = 0;
    fft->GetDisplacement((8 + 0.5f) / 32, (5 + 0.5f) / 16, dx, dz, false);
    EXPECT_EQ(dx, 0.5f) << "times the choppiness";
    EXPECT_EQ(dz, -1.0f);
    // A staging buffer left mapped could not be the target of the next step's copy.
    EXPECT_FALSE(D3D11Test::IsMapped(results));

    Marova::SprayPointVector points;
    fft->GetSprayPoints(points, false);
    // The foam values 0.9 and 0.7 exceed the threshold of 0.5, while the cell exactly at 0.5 does
    // not count.
    ASSERT_EQ(points.size(), 2u);
    // Column by column: x 8 before x 20.
    EXPECT_DOUBLE_EQ(points[0].x, 8 * 512.0 / 32 + 0.25);
    EXPECT_DOUBLE_EQ(points[0].y, 5 * 256.0 / 16 - 0.5);
    EXPECT_DOUBLE_EQ(points[0].height, 1.5);
    EXPECT_DOUBLE_EQ(points[1].x, 20 * 512.0 / 32);

    // Spray switched off: no foam copy, no points.
    fft->SetSprayEnabled(0);
    D3D11Test::ClearLog(context);
    ASSERT_TRUE(fft->TransformEndToEnd(h0.data(), 1.1f, 0.1f, 2.0f, 40.0f, 0.0f, false));
    int copies = 0;
    for (const std::string& name : D3D11Test::CommandNames(context)) copies += name == "CopyResource";
    EXPECT_EQ(copies, 1) << "the results only, for the read-back";
    // The vector still holds the two points from before, so the query must empty it and not merely
    // add nothing.
    fft->GetSprayPoints(points, false);
    EXPECT_TRUE(points.empty());
}

// Makes one chosen call fail at a time. A failed set-up must leave nothing alive on the device
// after Destroy, and a failed step must leave the object usable.
TEST_F(ComputeShaderModuleTest, EveryFailingStepEndsTheSetUpOrTheStepCleanly)
{
    UseRecordingDevice();
    struct Case {
        const char* call;
        unsigned nth;
    };
    // The numbers follow the order in which Setup creates things, so a change of that order moves
    // these cases. Two temporary buffers, one precompute buffer and h0 come before the spectra,
    // which makes the spectra the fifth buffer.
    const Case setups[] = {{"D3DX11CreateFFT", 1},
                           {"ID3DX11FFT::AttachBuffersAndPrecompute", 1},
                           {"ID3D11Device::CreateBuffer", 1},    // a temporary buffer
                           {"ID3D11Device::CreateBuffer", 5},    // the spectra
                           {"ID3D11Device::CreateBuffer", 11},   // the foam staging copy
                           {"ID3D11Device::CreateBuffer", 12},   // the constants
                           {"ID3D11Device::CreateUnorderedAccessView", 4},
                           {"D3DCompile", 2},
                           {"ID3D11Device::CreateComputeShader", 3}};
    for (const Case& c : setups) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        {
            // The inner scope ends the forced failure before Destroy runs, so the clean-up is
            // tested under normal conditions.
            D3DTest::ScopedFailure failure(c.call, c.nth);
            EXPECT_FALSE(Make(true, true));
        }
        Destroy();
        EXPECT_THAT(D3D11Test::LiveObjects(device), ::testing::SizeIs(1)) << "only the immediate context";
        D3DTest::ClearDebugMessages();
    }

    ASSERT_TRUE(Make(true, true));
    const std::vector<std::complex<float>> h0 = H0();
    // A step that uploads h0, the table and the constants makes three maps. The third case only
    // bites if the table is still waiting for upload, so a step that failed earlier must not have
    // marked it as current.
    for (const Case& c : {Case{"ID3D11DeviceContext::Map", 1}, Case{"ID3D11DeviceContext::Map", 2},
                          Case{"ID3D11DeviceContext::Map", 3}, Case{"ID3DX11FFT::InverseTransform", 1}}) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.nth));
        D3DTest::ScopedFailure failure(c.call, c.nth);
        EXPECT_FALSE(fft->TransformEndToEnd(h0.data(), 1.0f, 0.1f, 1.0f, 40.0f, 0.0f, true));
    }
    // Uses the same object that has just failed four times, with no new Setup in between.
    EXPECT_TRUE(fft->TransformEndToEnd(h0.data(), 1.0f, 0.1f, 1.0f, 40.0f, 0.0f, true)) << "the next step works";
    D3DTest::ClearDebugMessages();
}
