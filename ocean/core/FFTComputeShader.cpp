/*
 * Runs the wave synthesis through a Direct3D 11 plug-in module. LoadDLL loads the module and binds
 * its factory, Setup uses the factory to make this instance's interface, and the per-frame calls,
 * height queries and texture bindings forward to that interface. While there is none they answer
 * false, zeros or an empty list. The factory pointer and the module are shared between instances,
 * so LoadDLL has to come before Setup, and the destructor releases the interface before it frees
 * the module.
 */
#include "FFTComputeShader.h"

#include <Marova/Allocator.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/IFFTComputeShader.h>

#include "FFTPluginModules.h"
#include "FFTSetupParamsBuilder.h"
#include "LogMessage.h"

#include <HalvaneD3D11/d3d11.h>

namespace Marova {

namespace {

// Bound by LoadDLL, called by Setup while the module is held.
GetIFFTComputeShaderFunction g_getInterface = nullptr;

} // namespace

bool FFTComputeShader::LoadDLL(ResourceLoader* loader)
{
    if (!LoadPluginModule(ComputeShaderModule(), loader, "MarovaComputeShader",
                          "(INFO) Failed to load the MarovaComputeShader dll."))
        return false;
    g_getInterface = reinterpret_cast<GetIFFTComputeShaderFunction>(
        ComputeShaderModule().GetProcAddress(kGetIFFTComputeShaderExport));
    return true;
}

// Asks only the device and the configuration, not the module, so unlike the CUDA and OpenCL tests
// it does not depend on LoadDLL having run.
bool FFTComputeShader::IsCompatible(ID3D11Device* device)
{
    if (!device) {
        LogMessage("Null device passed to FFTComputeShader::IsCompatible");
        return false;
    }
    bool disabled = false;
    Configuration::GetBool("disable-compute-shader", &disabled);
    if (disabled) {
        LogMessage("(INFO) Compute shader explicitly disabled with disable-compute-shader.");
        return false;
    }
    // Compute shaders need feature level 11_0.
    if (device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_0) return true;
    LogMessage("(INFO) Compatibility test for compute shader failed.");
    return false;
}

// The interface's Cleanup is code inside the module, so it has to run before the module may be
// unloaded.
FFTComputeShader::~FFTComputeShader()
{
    ReleaseInterface();
    ComputeShaderModule().Free();
}

void FFTComputeShader::ReleaseInterface()
{
    if (!interface_) return;
    // The interface has no destructor: its memory came from our allocator.
    interface_->Cleanup();
    // This must be the allocator that Setup handed to the factory; a plain delete would not match
    // it.
    GetAllocator()->Free(interface_);
    interface_ = nullptr;
}

// Can be repeated, since the previous interface is released before a new one is made. If the
// plug-in's own Setup fails, the interface is kept until the next Setup or the destructor. The
// last argument is not used by this back-end.
bool FFTComputeShader::Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment,
                             bool heightReads, bool)
{
    nx_ = nx;
    ny_ = ny;
    if (!environment) {
        LogMessage("Null environment passed to FFTComputeShader::Setup");
        return false;
    }

    ReleaseInterface();
    // The loaded test protects the call: g_getInterface keeps its value after the module is freed.
    if (ComputeShaderModule().IsLoaded() && g_getInterface) interface_ = g_getInterface(GetAllocator());
    if (!interface_) {
        LogMessage("No IFFTComputeShader present in FFTComputeShader::Setup");
        return false;
    }

    // Lives only for this call, whereas the CUDA and OpenCL back-ends keep theirs as a member. The
    // plug-in must copy what it needs later rather than hold on to the pointer.
    FFTSetupParams params = {};
    FillCommonSetupParams(params, *environment, heightReads);
    // The API is fixed, not derived from the renderer, and the cast of the device below is
    // unchecked. The environment must therefore be one that runs on Direct3D 11.
    params.graphicsAPI = FFTSetupParams::API_DIRECTX11;
    params.d3d11Device = static_cast<ID3D11Device*>(environment->GetDevice());
    if (!interface_->Setup(nx, ny, fieldCount, environment->GetResourceLoader(), &params)) {
        LogMessage("IFFTComputeShader::Setup failed.");
        return false;
    }
    return true;
}

bool FFTComputeShader::TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness,
                                         float depth, float loopPeriod, bool h0Changed)
{
    if (!interface_) {
        LogMessage("No IFFTComputeShader present in FFTComputeShader::TransformEndtoEnd");
        return false;
    }
    if (!interface_->TransformEndToEnd(h0, time, timeStep, choppiness, depth, loopPeriod, h0Changed)) {
        LogMessage("IFFTComputeShader::TransformEndToEnd failed.");
        return false;
    }
    return true;
}

bool FFTComputeShader::UpdateOutputTextures(double, Stream*, Camera*)
{
    return interface_ && interface_->UpdateOutputTextures();
}

// Without an interface the height is 0, the same as still water.
float FFTComputeShader::GetHeight(float u, float v, bool highResolution)
{
    return interface_ ? interface_->GetHeight(u, v, highResolution) : 0.0f;
}

void FFTComputeShader::GetDisplacement(float u, float v, float& dx, float& dz, bool highResolution)
{
    if (interface_) {
        interface_->GetDisplacement(u, v, dx, dz, highResolution);
        return;
    }
    dx = 0.0f;
    dz = 0.0f;
}

// Empties the list when there is no interface or environment, so no points from an earlier call
// remain. The flag passed on comes from the environment, not from the bool argument.
void FFTComputeShader::GetSprayPoints(SprayPointVector& points, bool)
{
    if (!interface_ || !environment_) {
        points.clear();
        return;
    }
    interface_->GetSprayPoints(points, environment_->GetAuxiliaryFlag());
}

void FFTComputeShader::SetSprayEnabled(int enabled)
{
    if (interface_) interface_->SetSprayEnabled(enabled);
}

// Passes the wrappers on as they are, while the CUDA and OpenCL back-ends take the texture out of
// each one first.
bool FFTComputeShader::SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam)
{
    if (!interface_) {
        LogMessage("No IFFTComputeShader present in FFTComputeShader::SetOutputTextures.");
        return false;
    }
    if (!interface_->SetOutputTextures(displacement, slopeFoam)) {
        LogMessage("IFFTComputeShader::SetOutputTextures failed.");
        return false;
    }
    return true;
}

} // namespace Marova
