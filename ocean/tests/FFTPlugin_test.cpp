// The FFT factory and wrappers against stand-in plug-in modules (built from
// tests/plugins): binding by name, slot order, reference counting of the
// modules and the allocator hand-over.
#include <Marova/Allocator.h>
#include <Marova/Configuration.h>

#include "fft/FFT.h"
#include "fft/FFTCUDA.h"
#include "fft/FFTComputeShader.h"
#include "fft/FFTIPP.h"
#include "fft/FFTOpenCL.h"
#include "environment/SeaFrameAt.h"
#include "water/FFTWaterModel.h"
#include "plugins/FakeFFTPluginState.h"
#include "support/FFTPluginFolder.h"

#include <HalvanePlatform/ModuleLoader.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::FFTPluginFolder;
using MarovaTest::ModuleIsLoaded;

namespace {

constexpr const char* kFakePlugin = MAROVA_FAKE_FFT_PLUGIN;
constexpr const char* kIncompatibleFakePlugin = MAROVA_FAKE_FFT_PLUGIN_INCOMPATIBLE;

bool Contains(const std::vector<std::string>& messages, const std::string& message)
{
    for (const std::string& m : messages)
        if (m == message) return true;
    return false;
}

// A hold on an installed stand-in module for reading what it recorded.
class PluginState {
public:
    explicit PluginState(const std::string& path) : module_(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD))
    {
        if (module_)
            state_ = reinterpret_cast<FakeFFTPluginStateFunction>(dlsym(module_, "FakeFFTPluginStateOf"))();
    }
    ~PluginState()
    {
        if (module_) dlclose(module_);
    }
    PluginState(const PluginState&) = delete;
    PluginState& operator=(const PluginState&) = delete;

    FakeFFTPluginState* operator->() const { return state_; }
    bool IsLoaded() const { return state_ != nullptr; }

private:
    void* module_;
    FakeFFTPluginState* state_ = nullptr;
};

// The CUDA run time and cuFFT where the probe looks first: the stand-in
// vendor module under both names, so the CUDA wrapper meets its plug-in on a
// machine without CUDA too.
class StandInCUDARuntimes {
public:
    StandInCUDARuntimes() : folder_(TestSupport::ScratchFolder("runtimes").Path())
    {
        for (const char* name : {"libcudart.so.13", "libcufft.so.12"})
            std::filesystem::copy_file(MAROVA_FAKE_VENDOR_RUNTIME, folder_ + name,
                                       std::filesystem::copy_options::overwrite_existing);
        Platform::AddModuleSearchFolder(folder_);
    }
    ~StandInCUDARuntimes() { Platform::RemoveModuleSearchFolder(folder_); }
    StandInCUDARuntimes(const StandInCUDARuntimes&) = delete;
    StandInCUDARuntimes& operator=(const StandInCUDARuntimes&) = delete;

private:
    std::string folder_;
};

TEST(FFTPlugin, IPPModuleIsBoundCountedAndReleasedWithTheLastBackEnd)
{
    FFTPluginFolder folder;
    folder.InstallModule(kFakePlugin, "MarovaIPP");
    const std::string path = folder.ModulePath("MarovaIPP");

    std::unique_ptr<FFT> first(FFT::Create(folder.environment(), true));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "Intel Integrated Performance Primitives");
    EXPECT_TRUE(first->IsHalfSpectrum());
    EXPECT_EQ(folder.Messages(), std::vector<std::string>{"(INFO) Using FFTIPP."});

    std::unique_ptr<FFT> second(FFT::Create(folder.environment(), true));
    ASSERT_NE(second, nullptr);
    {
        PluginState state(path);
        ASSERT_TRUE(state.IsLoaded());
        EXPECT_EQ(state->factoryCalls, 0) << "the interface is made by Setup";

        ASSERT_TRUE(first->Setup(4, 2, 1, folder.environment(), false, false));
        EXPECT_EQ(state->factoryCalls, 1);
        EXPECT_EQ(state->allocator, GetAllocator()) << "the plug-in allocates through the library's allocator";
        EXPECT_EQ(state->loader, folder.environment()->GetResourceLoader());
        EXPECT_EQ(state->nx, 4u);
        EXPECT_EQ(state->ny, 2u);
        EXPECT_EQ(state->liveObjects, 1);
        EXPECT_EQ(folder.Messages(), std::vector<std::string>(2, "(INFO) Using FFTIPP."))
            << "the choice's line says it all";

        // Forwarded as it stands: the stand-in doubles the real parts.
        std::vector<std::complex<float>> input(8, {1.5f, 9.0f});
        std::vector<float> output(8);
        const std::complex<float>* inputs[] = {input.data()};
        float* outputs[] = {output.data()};
        ASSERT_TRUE(first->InverseTransform2D(inputs, outputs, 1));
        EXPECT_EQ(output[7], 3.0f);

        ASSERT_TRUE(second->Setup(4, 2, 1, folder.environment(), false, false));
        EXPECT_EQ(state->liveObjects, 2);

        // Each back-end holds the module; the first to go leaves it loaded.
        first.reset();
        EXPECT_EQ(state->liveObjects, 1);
        EXPECT_EQ(state->cleanupCalls, 1);
        second.reset();
        EXPECT_EQ(state->liveObjects, 0) << "interfaces are deleted through their own destructor";
        EXPECT_EQ(state->cleanupCalls, 2);
        EXPECT_TRUE(ModuleIsLoaded(path)) << "still held by this test";
    }
    EXPECT_FALSE(ModuleIsLoaded(path)) << "released with the last back-end";
}

TEST(FFTPlugin, IPPSetupFailureIsReported)
{
    FFTPluginFolder folder;
    folder.InstallModule(kFakePlugin, "MarovaIPP");
    ASSERT_TRUE(FFTIPP::LoadDLL(folder.environment()->GetResourceLoader()));
    PluginState state(folder.ModulePath("MarovaIPP"));
    state->setupResult = false;

    FFTIPP ipp;
    EXPECT_FALSE(ipp.Setup(8, 8, 1, folder.environment(), false, false));
    EXPECT_TRUE(Contains(folder.Messages(), "IFFTIPP::Setup failed."));
}

// A water model whose plug-in set-up fails ends on the CPU back-end, which
// must see the grid the same way round as when the CPU is chosen at once:
// columns (fft-grid-dimension-y) along the transform's rows.
TEST(FFTPlugin, WaterModelFallbackKeepsANonSquareGridTheRightWayRound)
{
    Configuration::Set("disable-ipp", "no");
    FFTPluginFolder folder;
    folder.InstallModule(kFakePlugin, "MarovaIPP");
    ASSERT_TRUE(FFTIPP::LoadDLL(folder.environment()->GetResourceLoader()));
    FFTIPP unused; // gives the load back when it goes
    PluginState state(folder.ModulePath("MarovaIPP"));
    ASSERT_TRUE(state.IsLoaded());
    state->setupResult = false;
    Configuration::Set("fft-grid-dimension-x", "32");
    Configuration::Set("fft-grid-dimension-y", "64");
    Environment* environment = folder.environment();
    environment->AddSwell(128.0f, 1.5f, 0.6435011f, 0.2f, false);

    FFTWaterModel fallback(environment, PHILLIPS, 0);
    ASSERT_TRUE(fallback.Initialize(WaterModelInitRecord{}, false));
    EXPECT_STREQ(fallback.GetFFTName(), "CPU-based FFTSS library");
    EXPECT_EQ(state->setupCalls, 2);
    EXPECT_EQ(state->nx, 64u) << "the IPP fallback gets the columns first, as the first set-up";
    EXPECT_EQ(state->ny, 32u);
    ASSERT_TRUE(fallback.Update(3.5, SeaFrameAt(*environment, nullptr)));

    Configuration::Set("fft-force-cpu", "yes");
    FFTWaterModel direct(environment, PHILLIPS, 0);
    ASSERT_TRUE(direct.Initialize(WaterModelInitRecord{}, false));
    ASSERT_TRUE(direct.Update(3.5, SeaFrameAt(*environment, nullptr)));
    const std::size_t floats = 32 * 64 * 3;
    EXPECT_EQ(0, std::memcmp(fallback.GetDisplacementArray(), direct.GetDisplacementArray(), floats * sizeof(float)));
}

// The IPP back-end the factory chose is timed against the CPU transforms as
// the water model sets up, and the faster keeps the sea: a slow module gives
// way to the CPU back-end (set up the same way round, so a non-square sea
// comes out as the CPU's own), a fast one stays, and "fft-time-ipp" set to
// no keeps the module whatever its speed.
TEST(FFTPlugin, WaterModelKeepsTheFasterOfTheIPPModuleAndTheCPUTransforms)
{
    const struct {
        unsigned int delayMicroseconds; // of each of the module's transform calls
        bool instant;                   // the module's calls return at once: faster than any transform
        const char* timeIPP;
        const char* dimensionX;
        const char* dimensionY;
        bool cpu; // the CPU back-end takes over
    } cases[] = {
        {3000, false, "yes", "32", "64", true},
        // Timing a real pass against the CPU's transform would depend on the
        // build (a sanitized one runs the pass slower than the FFT library).
        {0, true, "yes", "256", "256", false},
        {3000, false, "no", "32", "64", false},
    };
    Configuration::Set("disable-ipp", "no");
    FFTPluginFolder folder;
    folder.InstallModule(kFakePlugin, "MarovaIPP");
    ASSERT_TRUE(FFTIPP::LoadDLL(folder.environment()->GetResourceLoader()));
    FFTIPP held; // gives the load back when it goes
    PluginState state(folder.ModulePath("MarovaIPP"));
    ASSERT_TRUE(state.IsLoaded());
    Environment* environment = folder.environment();
    environment->AddSwell(128.0f, 1.5f, 0.6435011f, 0.2f, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.delayMicroseconds) + " us, fft-time-ipp " + c.timeIPP);
        Configuration::Set("fft-force-cpu", "no");
        Configuration::Set("fft-time-ipp", c.timeIPP);
        Configuration::Set("fft-grid-dimension-x", c.dimensionX);
        Configuration::Set("fft-grid-dimension-y", c.dimensionY);
        state->transformDelayMicroseconds = c.delayMicroseconds;
        state->transformAnswersAtOnce = c.instant;
        folder.ClearMessages();

        FFTWaterModel timed(environment, PHILLIPS, 0);
        ASSERT_TRUE(timed.Initialize(WaterModelInitRecord{}, false));
        const std::vector<std::string> messages = folder.Messages();
        std::string text;
        for (const std::string& message : messages) text += message + "\n";
        EXPECT_TRUE(Contains(messages, "(INFO) Using FFTIPP.")) << text;
        // The transform's rows run along the sea's columns (y).
        const std::string trial =
            std::string("(INFO) The CPU transforms are faster than FFTIPP at ") + c.dimensionY + " x " + c.dimensionX;
        bool said = false;
        for (const std::string& message : messages) said = said || message.rfind(trial, 0) == 0;
        EXPECT_EQ(said, c.cpu) << text;
        EXPECT_STREQ(timed.GetFFTName(), c.cpu ? "CPU-based FFTSS library" : "Intel Integrated Performance Primitives");
        const int calls = state->transformCalls;
        ASSERT_TRUE(timed.Update(3.5, SeaFrameAt(*environment, nullptr)));
        EXPECT_EQ(state->transformCalls > calls, !c.cpu) << "the kept back-end transforms the sea";
        if (!c.cpu) continue;

        Configuration::Set("fft-force-cpu", "yes");
        FFTWaterModel direct(environment, PHILLIPS, 0);
        ASSERT_TRUE(direct.Initialize(WaterModelInitRecord{}, false));
        ASSERT_TRUE(direct.Update(3.5, SeaFrameAt(*environment, nullptr)));
        const std::size_t floats = 32 * 64 * 3;
        EXPECT_EQ(0, std::memcmp(timed.GetDisplacementArray(), direct.GetDisplacementArray(), floats * sizeof(float)));
    }
}

TEST(FFTPlugin, OpenCLModuleIsCalledInItsOwnOperationOrder)
{
    if (!MarovaTest::OpenCLRuntimePresent()) GTEST_SKIP() << "no OpenCL 2.0 loader or clFFT here";
    FFTPluginFolder folder;
    folder.InstallModule(kFakePlugin, "MarovaOpenCL");
    Configuration::Set("fft-grid-size-x", "512");
    Configuration::Set("fft-enable-spray", "yes");
    Configuration::Set("fft-spray-threshold", "0.25");

    std::unique_ptr<FFT> fft(FFT::Create(folder.environment(), false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), "OpenCL clAMDFFT");
    EXPECT_TRUE(Contains(folder.Messages(), "(INFO) Using FFTOpenCL."));
    EXPECT_TRUE(fft->WritesOutputTextures());
    EXPECT_FALSE(fft->IsHalfSpectrum());

    PluginState state(folder.ModulePath("MarovaOpenCL"));
    ASSERT_TRUE(fft->Setup(16, 8, 5, folder.environment(), true, true));
    EXPECT_EQ(state->allocator, GetAllocator());
    EXPECT_EQ(state->fieldCount, 5);
    EXPECT_EQ(state->params.gridSizeX, 512.0f);
    EXPECT_EQ(state->params.gridSizeY, 1024.0f);
    EXPECT_EQ(state->params.worldScale, 1.0f);
    EXPECT_TRUE(state->params.heightReadback);
    EXPECT_TRUE(state->params.enableSpray);
    EXPECT_EQ(state->params.sprayThreshold, 0.25f);
    EXPECT_FLOAT_EQ(state->params.gravity, 9.81f);
    EXPECT_EQ(state->params.graphicsAPI, FFTSetupParams::API_NONE);
    EXPECT_FALSE(state->params.enableSync) << "CUDA-only members stay zero";
    EXPECT_FALSE(state->params.directUpload);

    ASSERT_TRUE(fft->TransformEndToEnd(nullptr, 1.5f, 0.25f, 0.75f, 30.0f, 10.0f, true));
    EXPECT_EQ(state->time, 1.5f);
    EXPECT_EQ(state->timeStep, 0.25f);
    EXPECT_EQ(state->choppiness, 0.75f);
    EXPECT_EQ(state->depth, 30.0f);
    EXPECT_EQ(state->loopPeriod, 10.0f);
    EXPECT_TRUE(state->h0Changed);

    EXPECT_TRUE(fft->UpdateOutputTextures(2.0, nullptr, nullptr));
    EXPECT_EQ(state->updateCalls, 1);
    EXPECT_TRUE(fft->SetOutputTextures(3u, 4u));
    EXPECT_EQ(state->glTextures[1], 4u);
    auto* texture = reinterpret_cast<ID3D11Texture2D*>(0x40);
    FFTTextureDirectX11 displacement = {texture, nullptr, nullptr, nullptr};
    EXPECT_TRUE(fft->SetOutputTextures(&displacement, nullptr));
    EXPECT_EQ(state->d3d11Textures[0], texture) << "only the texture of the record goes to the plug-in";
    EXPECT_EQ(state->d3d11Textures[1], nullptr);
    EXPECT_FALSE(fft->SetOutputTextures(static_cast<IDirect3DTexture9*>(nullptr), nullptr));
    EXPECT_TRUE(Contains(folder.Messages(), "iFFTOpenCL::SetOutputTextures failed for DX9."));
    EXPECT_TRUE(fft->D3D9DeviceLost());
    EXPECT_EQ(state->deviceLostCalls, 1);

    EXPECT_FLOAT_EQ(fft->GetHeight(0.25f, 0.5f, true), 105.25f);
    float dx = 0.0f, dz = 0.0f;
    fft->GetDisplacement(0.25f, 0.5f, dx, dz, false);
    EXPECT_EQ(dx, 0.25f);
    EXPECT_EQ(dz, 0.5f);
    fft->SetSprayEnabled(1);
    EXPECT_EQ(state->sprayEnabled, 1);

    // The plug-in grows the host's list through the allocator it was given;
    // the flag passed on is the environment's, not the caller's.
    SprayPointVector points;
    fft->GetSprayPoints(points, true);
    ASSERT_EQ(points.size(), 100u);
    EXPECT_EQ(points[99].y, 198.0);
    EXPECT_FALSE(state->sprayFlag);

    state->setupResult = false;
    EXPECT_FALSE(fft->Setup(16, 8, 5, folder.environment(), true, true));
    EXPECT_TRUE(Contains(folder.Messages(), "IFFTOpenCL::Setup failed."));
    EXPECT_EQ(state->liveObjects, 1) << "a new Setup replaces the interface";
}

// An OpenCL module whose device is a CPU is passed over for the faster CPU
// transforms, and the one line naming the choice says why; a GPU device, or
// the switch, keeps it. (No CUDA module here: where the CUDA run time is
// present, its failed load is reported in full before.)
TEST(FFTPlugin, OpenCLOnACPUDeviceGivesWayToIPPSaidInOneLine)
{
    if (!MarovaTest::OpenCLRuntimePresent()) GTEST_SKIP() << "no OpenCL 2.0 loader or clFFT here";
    FFTPluginFolder folder;
    folder.InstallModule(kFakePlugin, "MarovaOpenCL");
    folder.InstallModule(kFakePlugin, "MarovaIPP");
    const std::string cuda = MarovaTest::CUDARuntimePresent() ? "" : "no CUDA run time";
    // The informational lines but the CUDA module's failed load.
    auto infoLines = [&] {
        std::vector<std::string> lines;
        for (const std::string& m : folder.Messages())
            if (m.rfind("(INFO) ", 0) == 0 && m != "(INFO) Failed to load the MarovaCUDA dll.") lines.push_back(m);
        return lines;
    };
    // The module passed over stays loaded, as one that fails its
    // compatibility test does; a back-end's end gives that load back.
    FFTOpenCL givesBack;

    std::unique_ptr<FFT> fft(FFT::Create(folder.environment(), false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), "OpenCL clAMDFFT") << "a GPU device";
    EXPECT_EQ(infoLines(), std::vector<std::string>{"(INFO) Using FFTOpenCL" + (cuda.empty() ? "" : ": " + cuda) + "."});
    PluginState state(folder.ModulePath("MarovaOpenCL"));
    ASSERT_TRUE(state.IsLoaded());

    state->openCLDeviceIsCPU = true;
    Configuration::Set("fft-skip-cpu-devices", "no");
    fft.reset(FFT::Create(folder.environment(), false));
    EXPECT_STREQ(fft->GetName(), "OpenCL clAMDFFT") << "kept by the switch";

    Configuration::Set("fft-skip-cpu-devices", "yes");
    folder.ClearMessages();
    fft.reset(FFT::Create(folder.environment(), false));
    EXPECT_STREQ(fft->GetName(), "Intel Integrated Performance Primitives");
    ASSERT_TRUE(fft->Setup(8, 8, 1, folder.environment(), false, false));
    EXPECT_EQ(infoLines(), std::vector<std::string>{"(INFO) Using FFTIPP: " + (cuda.empty() ? "" : cuda + "; ") +
                                                      "OpenCL runs on a CPU here, where the CPU transforms are "
                                                      "faster."});
}

TEST(FFTPlugin, CUDAModuleIsCalledInItsOwnOperationOrder)
{
    const StandInCUDARuntimes runtimes;
    FFTPluginFolder folder;
    folder.InstallModule(kFakePlugin, "MarovaCUDA");
    Configuration::Set("fft-force-device-id", "3");

    std::unique_ptr<FFT> fft(FFT::Create(folder.environment(), false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), "NVidia CUDA CUFFT");
    EXPECT_EQ(folder.Messages(), std::vector<std::string>{"(INFO) Using FFTCUDA."});
    EXPECT_TRUE(fft->IsHalfSpectrum());

    PluginState state(folder.ModulePath("MarovaCUDA"));
    ASSERT_TRUE(fft->Setup(8, 8, 3, folder.environment(), false, true));
    EXPECT_EQ(folder.Messages(), std::vector<std::string>{"(INFO) Using FFTCUDA."});
    EXPECT_EQ(state->allocator, GetAllocator());
    EXPECT_TRUE(state->params.enableSync);
    EXPECT_TRUE(state->params.directUpload);
    EXPECT_EQ(state->params.forcedDeviceId, 3);
    EXPECT_FALSE(state->params.enableMultiGPU);

    EXPECT_TRUE(fft->SetOutputTextures(5u, 6u));
    EXPECT_EQ(state->glTextures[0], 5u);
    EXPECT_TRUE(fft->UpdateOutputTextures(0.0, nullptr, nullptr));
    EXPECT_EQ(state->updateCalls, 1);
    EXPECT_TRUE(fft->D3D9DeviceReset());
    EXPECT_EQ(state->d3d9Device, nullptr) << "no Direct3D 9 device in this environment";
    EXPECT_FLOAT_EQ(fft->GetHeight(0.5f, 0.25f, false), 3.0f);
    EXPECT_TRUE(fft->TransformEndToEnd(nullptr, 4.0f, 0.5f, 1.0f, 1.0f, 0.0f, false));
    EXPECT_EQ(state->transformCalls, 1);
    auto* texture = reinterpret_cast<ID3D11Texture2D*>(0x80);
    FFTTextureDirectX11 slopeFoam = {texture, nullptr, nullptr, nullptr};
    EXPECT_TRUE(fft->SetOutputTextures(nullptr, &slopeFoam));
    EXPECT_EQ(state->d3d11Textures[1], texture) << "only the texture of the record goes to the plug-in";
    EXPECT_FALSE(fft->SetOutputTextures(static_cast<IDirect3DTexture9*>(nullptr), nullptr));
    EXPECT_TRUE(Contains(folder.Messages(), "IFFTCUDA::SetOutputTextures failed for DX9."));

    state->setupResult = false;
    folder.ClearMessages();
    EXPECT_FALSE(fft->Setup(8, 8, 3, folder.environment(), false, true));
    EXPECT_TRUE(folder.Messages().empty()) << "the module's refusal is returned without a word";
    EXPECT_EQ(state->liveObjects, 1) << "a new Setup replaces the interface";
}

// The compute-shader module takes the Direct3D 11 records whole and nothing
// else of the graphics interface; its interface has no destructor, so it
// goes back to the allocator after Cleanup.
TEST(FFTPlugin, ComputeShaderModuleIsCalledInItsOwnOperationOrder)
{
    FFTPluginFolder folder;
    folder.InstallModule(kFakePlugin, "MarovaComputeShader");
    Configuration::Set("fft-grid-size-y", "256");
    ASSERT_TRUE(FFTComputeShader::LoadDLL(folder.environment()->GetResourceLoader()));
    PluginState state(folder.ModulePath("MarovaComputeShader"));
    ASSERT_TRUE(state.IsLoaded());
    {
        FFTComputeShader fft;
        EXPECT_STREQ(fft.GetName(), "DirectX11 Compute Shader");
        EXPECT_FALSE(fft.TransformEndToEnd(nullptr, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, false));
        EXPECT_TRUE(Contains(folder.Messages(), "No IFFTComputeShader present in FFTComputeShader::TransformEndtoEnd"));

        ASSERT_TRUE(fft.Setup(16, 16, 3, folder.environment(), true, true));
        EXPECT_EQ(state->allocator, GetAllocator());
        EXPECT_EQ(state->fieldCount, 3);
        EXPECT_EQ(state->params.gridSizeY, 256.0f);
        EXPECT_TRUE(state->params.heightReadback);
        EXPECT_EQ(state->params.graphicsAPI, FFTSetupParams::API_DIRECTX11) << "whatever the renderer type";
        EXPECT_FALSE(state->params.directUpload) << "CUDA-only members stay zero";

        ASSERT_TRUE(fft.TransformEndToEnd(nullptr, 2.5f, 0.5f, 0.25f, 40.0f, 8.0f, true));
        EXPECT_EQ(state->time, 2.5f);
        EXPECT_EQ(state->choppiness, 0.25f);
        EXPECT_EQ(state->loopPeriod, 8.0f);
        EXPECT_TRUE(fft.UpdateOutputTextures(2.5, nullptr, nullptr));
        EXPECT_EQ(state->updateCalls, 1);

        FFTTextureDirectX11 displacement = {reinterpret_cast<ID3D11Texture2D*>(0x40), nullptr, nullptr, nullptr};
        FFTTextureDirectX11 slopeFoam = {};
        EXPECT_TRUE(fft.SetOutputTextures(&displacement, &slopeFoam));
        EXPECT_EQ(state->d3d11Textures[0], &displacement) << "the records go whole";
        EXPECT_EQ(state->d3d11Textures[1], &slopeFoam);
        // The base answers what the module has no operation for.
        EXPECT_TRUE(fft.SetOutputTextures(7u, 8u));
        EXPECT_EQ(state->glTextures[0], 0u);
        EXPECT_TRUE(fft.D3D9DeviceLost());
        EXPECT_EQ(state->deviceLostCalls, 0);

        EXPECT_FLOAT_EQ(fft.GetHeight(0.5f, 0.25f, true), 103.0f);
        float dx = 0.0f, dz = 0.0f;
        fft.GetDisplacement(0.75f, 0.5f, dx, dz, false);
        EXPECT_EQ(dx, 0.75f);
        fft.SetSprayEnabled(0);
        EXPECT_EQ(state->sprayEnabled, 0);
        SprayPointVector points(3);
        fft.GetSprayPoints(points, true);
        EXPECT_TRUE(points.empty()) << "made outside the factory, the back-end has no environment to ask";

        state->setupResult = false;
        EXPECT_FALSE(fft.Setup(16, 16, 3, folder.environment(), true, true));
        EXPECT_TRUE(Contains(folder.Messages(), "IFFTComputeShader::Setup failed."));
        EXPECT_EQ(state->cleanupCalls, 1) << "a new Setup replaces the interface";
    }
    EXPECT_EQ(state->cleanupCalls, 2);
}

// Left last: a module whose compatibility test fails stays loaded until the
// process ends.
TEST(FFTPlugin, IncompatibleOrDisabledPluginsFallThroughToTheCPU)
{
    FFTPluginFolder folder;
    folder.InstallModule(kIncompatibleFakePlugin, "MarovaCUDA");
    folder.InstallModule(kIncompatibleFakePlugin, "MarovaOpenCL");
    folder.InstallModule(kFakePlugin, "MarovaIPP");
    Configuration::Set("disable-ipp", "yes");

    std::unique_ptr<FFT> fft(FFT::Create(folder.environment(), false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), "CPU-based FFTSS library");

    // Without a module that serves, the GPU modules' refusals come out in
    // full (after the setting's, which is told at once) ahead of the warning.
    const std::string warning = "Using FFTCPU, which really shouldn't happen. Did you move Marova's FFT DLL's out "
                                "of your resources folder?";
    const std::vector<std::string> messages = folder.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front(), "(INFO) FFTIPP explicitly disabled with disable-ipp setting.");
    EXPECT_EQ(messages.back(), warning);
    if (MarovaTest::CUDARuntimePresent() && MarovaTest::OpenCLRuntimePresent()) {
        EXPECT_EQ(messages, (std::vector<std::string>{messages.front(), "(INFO) CUDA compatibility test failed.",
                                                      warning}));
    }
    EXPECT_TRUE(ModuleIsLoaded(folder.ModulePath("MarovaIPP")));
}

} // namespace
