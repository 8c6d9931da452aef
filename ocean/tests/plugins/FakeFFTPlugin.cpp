// A stand-in for the FFT plug-in modules: the CUDA, OpenCL, compute-shader
// and IPP interfaces with their exports, answering from plain memory and recording
// what the host asks, so tests can follow binding, reference counting and
// the allocator hand-over without any vendor library. The compatibility
// exports answer FAKE_FFT_PLUGIN_COMPATIBLE; the OpenCL device is what the
// state says.
#include "FakeFFTPluginState.h"

#include <Marova/Allocator.h>
#include <Marova/IFFTCUDA.h>
#include <Marova/IFFTComputeShader.h>
#include <Marova/IFFTIPP.h>
#include <Marova/IFFTOpenCL.h>
#include <Marova/MemObject.h>

#include <chrono>
#include <thread>

namespace {

FakeFFTPluginState g_state;
Marova::Allocator* g_allocator = nullptr;

// Heights and displacements that show which arguments arrived.
float FakeHeight(float u, float v, bool interpolate) { return u + 10.0f * v + (interpolate ? 100.0f : 0.0f); }

void FakeSprayPoints(Marova::SprayPointVector& points, bool flag)
{
    g_state.sprayFlag = flag;
    points.clear();
    // Enough points to make the list grow through the kept allocator.
    for (int i = 0; i < 100; ++i) points.push_back(Marova::SprayPoint{double(i), double(2 * i), 0.5 * i});
}

bool RecordSetup(unsigned int nx, unsigned int ny, int fieldCount, Marova::ResourceLoader* loader)
{
    ++g_state.setupCalls;
    g_state.nx = nx;
    g_state.ny = ny;
    g_state.fieldCount = fieldCount;
    g_state.loader = loader;
    return g_state.setupResult;
}

bool RecordTransform(float time, float timeStep, float choppiness, float depth, float loopPeriod, bool h0Changed)
{
    ++g_state.transformCalls;
    g_state.time = time;
    g_state.timeStep = timeStep;
    g_state.choppiness = choppiness;
    g_state.depth = depth;
    g_state.loopPeriod = loopPeriod;
    g_state.h0Changed = h0Changed;
    return true;
}

bool RecordTextures(const void* displacement, const void* slopeFoam)
{
    g_state.d3d11Textures[0] = displacement;
    g_state.d3d11Textures[1] = slopeFoam;
    return true;
}

bool RecordTextures(unsigned int displacement, unsigned int slopeFoam)
{
    g_state.glTextures[0] = displacement;
    g_state.glTextures[1] = slopeFoam;
    return true;
}

bool RecordDeviceReset(const void* device)
{
    g_state.d3d9Device = device;
    return true;
}

// What the CUDA, OpenCL and compute-shader interfaces share, answered alike
// (each in its own order).
template <class Interface>
class FakeWaveSynthesis : public Interface, public Marova::MemObject {
public:
    void Cleanup() override { ++g_state.cleanupCalls; }
    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Marova::ResourceLoader* loader,
               const Marova::FFTSetupParams* params) override
    {
        g_state.params = *params;
        return RecordSetup(nx, ny, fieldCount, loader);
    }
    bool TransformEndToEnd(const std::complex<float>*, float time, float timeStep, float choppiness, float depth,
                           float loopPeriod, bool h0Changed) override
    {
        return RecordTransform(time, timeStep, choppiness, depth, loopPeriod, h0Changed);
    }
    bool UpdateOutputTextures() override { return ++g_state.updateCalls > 0; }
    float GetHeight(float u, float v, bool interpolate) override { return FakeHeight(u, v, interpolate); }
    void GetDisplacement(float u, float v, float& dx, float& dz, bool) override
    {
        dx = u;
        dz = v;
    }
    void GetSprayPoints(Marova::SprayPointVector& points, bool flag) override { FakeSprayPoints(points, flag); }
    void SetSprayEnabled(int enabled) override { g_state.sprayEnabled = enabled; }
};

// The CUDA and OpenCL interfaces: the textures of every graphics interface
// and Direct3D 9 device loss.
template <class Interface>
class FakeEndToEnd : public FakeWaveSynthesis<Interface> {
public:
    FakeEndToEnd() { ++g_state.liveObjects; }
    ~FakeEndToEnd() override { --g_state.liveObjects; }
    bool SetOutputTextures(ID3D11Texture2D* displacement, ID3D11Texture2D* slopeFoam) override
    {
        return RecordTextures(displacement, slopeFoam);
    }
    bool SetOutputTextures(IDirect3DTexture9*, IDirect3DTexture9*) override { return false; }
    bool SetOutputTextures(unsigned int displacement, unsigned int slopeFoam) override
    {
        return RecordTextures(displacement, slopeFoam);
    }
    bool D3D9DeviceLost() override { return ++g_state.deviceLostCalls > 0; }
    bool D3D9DeviceReset(IDirect3DDevice9* device) override { return RecordDeviceReset(device); }
};

using FakeCUDA = FakeEndToEnd<Marova::IFFTCUDA>;
using FakeOpenCL = FakeEndToEnd<Marova::IFFTOpenCL>;

// The compute-shader interface takes the Direct3D 11 records whole. It has
// no destructor (the host frees the object through the allocator after
// Cleanup), so it is not counted among the live objects.
class FakeComputeShader : public FakeWaveSynthesis<Marova::IFFTComputeShader> {
public:
    bool IsCompatible(ID3D11Device*) override { return FAKE_FFT_PLUGIN_COMPATIBLE; }
    bool SetOutputTextures(Marova::FFTTextureDirectX11* displacement, Marova::FFTTextureDirectX11* slopeFoam) override
    {
        return RecordTextures(displacement, slopeFoam);
    }
};

// Doubles the real part of each element of the half spectrum it is given,
// over and over to fill the field: easy to check, clearly not the CPU
// back-end.
class FakeIPP : public Marova::IFFTIPP, public Marova::MemObject {
public:
    FakeIPP() { ++g_state.liveObjects; }
    ~FakeIPP() override { --g_state.liveObjects; }
    void Cleanup() override { ++g_state.cleanupCalls; }
    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Marova::ResourceLoader* loader) override
    {
        return RecordSetup(nx, ny, fieldCount, loader);
    }
    bool InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count) override
    {
        ++g_state.transformCalls;
        if (g_state.transformAnswersAtOnce) return true;
        const unsigned int half = g_state.ny * (g_state.nx / 2 + 1);
        for (int f = 0; f < count; ++f)
            for (unsigned int i = 0, j = 0; i < g_state.nx * g_state.ny; ++i, j = j + 1 == half ? 0 : j + 1)
                outputs[f][i] = 2.0f * inputs[f][j].real();
        if (g_state.transformDelayMicroseconds > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(g_state.transformDelayMicroseconds));
        return true;
    }
};

template <typename Interface>
Interface* MakeInterface(Marova::Allocator* allocator)
{
    ++g_state.factoryCalls;
    g_state.allocator = allocator;
    g_allocator = allocator;
    // This module has no heap allocator of its own to fall back on.
    return allocator ? new Interface() : nullptr;
}

} // namespace

// The module's allocator is the one its factory received, as in every plug-in.
namespace Marova {

Allocator* GetAllocator()
{
    return g_allocator;
}

IFFTCUDA* GetIFFTCUDA(Allocator* allocator)
{
    return MakeInterface<FakeCUDA>(allocator);
}

bool IsCompatible()
{
    return FAKE_FFT_PLUGIN_COMPATIBLE;
}

IFFTOpenCL* GetIFFTOpenCL(Allocator* allocator)
{
    return MakeInterface<FakeOpenCL>(allocator);
}

bool IsCompatibleOpenCL(RendererType)
{
    return FAKE_FFT_PLUGIN_COMPATIBLE;
}

bool OpenCLDeviceIsCPU()
{
    return g_state.openCLDeviceIsCPU;
}

IFFTComputeShader* GetIFFTComputeShader(Allocator* allocator)
{
    return MakeInterface<FakeComputeShader>(allocator);
}

IFFTIPP* GetIFFTIPP(Allocator* allocator)
{
    return MakeInterface<FakeIPP>(allocator);
}

} // namespace Marova

extern "C" MAROVA_FFT_PLUGIN_EXPORT FakeFFTPluginState* FakeFFTPluginStateOf()
{
    return &g_state;
}
