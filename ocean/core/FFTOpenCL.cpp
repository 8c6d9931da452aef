/*
 * Runs the wave synthesis through an OpenCL plug-in module. LoadDLL checks that OpenCL 2.0 and
 * clFFT can be opened and then loads the module; IsCompatible, RunsOnCPU and Setup each look up
 * their export in it, so they come after LoadDLL. Setup makes the interface that the per-frame
 * calls, queries and texture bindings forward to, and without one these answer false, zeros or an
 * empty list. The module is shared by all instances, while the interface belongs to one and is
 * released before the module is freed.
 */
#include "FFTOpenCL.h"

#include <Marova/Allocator.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/IFFTOpenCL.h>

#include "FFTChoice.h"
#include "FFTPluginModules.h"
#include "FFTSetupParamsBuilder.h"
#include "LogMessage.h"

namespace Marova {

// The probes come before the module, so each missing requirement gets its own message instead of
// one general load failure. Neither probe handle is kept: both are freed again here, unlike the
// CUDA libraries, which stay loaded.
bool FFTOpenCL::LoadDLL(ResourceLoader* loader)
{
    if (!loader) {
        LogMessage("Null ResourceLoader passed into FFTOpenCL::LoadDLL.");
        return false;
    }

    DynamicLibrary openCL;
    if (!LoadRuntimeLibrary(openCL, "libOpenCL.so.1", nullptr)) {
        ReportRefusal("(INFO) OpenCL library not found; FFTOpenCL::LoadDLL fails.", "no OpenCL run time");
        return false;
    }
    // This function entered the API with OpenCL 2.0, so finding it shows that the library is new
    // enough without creating a context. Only the yes or no is kept, because the address is of no
    // use once the library is freed on the next line.
    const bool openCL20 = openCL.GetProcAddress("clCreateCommandQueueWithProperties") != nullptr;
    openCL.Free();
    if (!openCL20) {
        ReportRefusal("(INFO) OpenCL 2.0 not present; FFTOpenCL::LoadDLL fails.", "no OpenCL 2.0");
        return false;
    }

    DynamicLibrary clFFT;
    if (!LoadRuntimeLibrary(clFFT, "libclFFT.so.2", nullptr)) {
        ReportRefusal("(INFO) clFFT library not found; FFTOpenCL::LoadDLL fails.", "no clFFT");
        return false;
    }
    clFFT.Free();

    return LoadPluginModule(OpenCLModule(), loader, "MarovaOpenCL", "(INFO) Failed to load the MarovaOpenCL dll.");
}

// The setting is read before the module is consulted, so a disabled OpenCL runs no plug-in code.
// The module then decides by renderer type; when it says no, nothing is logged here.
bool FFTOpenCL::IsCompatible(RendererType rendererType)
{
    bool disabled = false;
    Configuration::GetBool("disable-opencl", &disabled);
    if (disabled) {
        LogMessage("(INFO) OpenCL explicitly disabled with disable-opencl setting.");
        return false;
    }
    auto isCompatible =
        reinterpret_cast<IsCompatibleOpenCLFunction>(OpenCLModule().GetProcAddress(kIsCompatibleOpenCLExport));
    if (!isCompatible) {
        LogMessage("No DLL interface present in FFTOpenCL::IsCompatible");
        return false;
    }
    return isCompatible(rendererType);
}

// A missing export counts as "not a CPU", so the answer is true only when the module itself says
// so.
bool FFTOpenCL::RunsOnCPU()
{
    auto deviceIsCPU =
        reinterpret_cast<OpenCLDeviceIsCPUFunction>(OpenCLModule().GetProcAddress(kOpenCLDeviceIsCPUExport));
    return deviceIsCPU && deviceIsCPU();
}

// Cleanup and the deletion run code from the module, which must still be loaded at that point;
// hence the interface goes first.
FFTOpenCL::~FFTOpenCL()
{
    ReleaseInterface();
    OpenCLModule().Free();
}

// Leaves a null pointer behind, so Setup and the destructor can both call this whether or not an
// interface exists.
void FFTOpenCL::ReleaseInterface()
{
    if (!interface_) return;
    interface_->Cleanup();
    delete interface_;
    interface_ = nullptr;
}

// A repeated call replaces the interface. nx_ and ny_ are stored before the checks and so hold the
// requested size even after a failure. If the plug-in's own Setup fails, the interface stays until
// the next Setup or the destructor. The last argument is ignored.
bool FFTOpenCL::Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
                      bool)
{
    nx_ = nx;
    ny_ = ny;
    if (!environment) {
        LogMessage("Null environment passed into FFTOpenCL::Setup");
        return false;
    }

    ReleaseInterface();
    // Looked up on each Setup instead of being kept in a global as in the other two plug-in
    // back-ends, so no factory pointer can outlive the module.
    auto getInterface =
        reinterpret_cast<GetIFFTOpenCLFunction>(OpenCLModule().GetProcAddress(kGetIFFTOpenCLExport));
    if (getInterface) interface_ = getInterface(GetAllocator());
    if (!interface_) {
        LogMessage("No DLL interface present in FFTOpenCL::Setup");
        return false;
    }

    // Reset first, so no field keeps a value from an earlier Setup.
    params_ = FFTSetupParams{};
    FillCommonSetupParams(params_, *environment, heightReads);
    // A renderer that the parameters cannot describe ends Setup here, before the plug-in is given
    // anything.
    if (!FillGraphicsSetupParams(params_, *environment)) {
        LogMessage("Invalid renderer present in FFTOpenCL::Setup");
        return false;
    }
    if (!interface_->Setup(nx, ny, fieldCount, environment->GetResourceLoader(), &params_)) {
        LogMessage("IFFTOpenCL::Setup failed.");
        return false;
    }
    return true;
}

// The log separates the two reasons for false: no interface from Setup, or a plug-in that failed
// at the work.
bool FFTOpenCL::TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness,
                                  float depth, float loopPeriod, bool h0Changed)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTOpenCL::TransformEndToEnd");
        return false;
    }
    if (!interface_->TransformEndToEnd(h0, time, timeStep, choppiness, depth, loopPeriod, h0Changed)) {
        LogMessage("IFFTOpenCL::TransformEndToEnd failed.");
        return false;
    }
    return true;
}

// A missing interface gives false without a log line.
bool FFTOpenCL::UpdateOutputTextures(double, Stream*, Camera*)
{
    return interface_ && interface_->UpdateOutputTextures();
}

float FFTOpenCL::GetHeight(float u, float v, bool highResolution)
{
    return interface_ ? interface_->GetHeight(u, v, highResolution) : 0.0f;
}

// Writes both outputs on either path, so the caller never reads them unset; zero means no sideways
// shift.
void FFTOpenCL::GetDisplacement(float u, float v, float& dx, float& dz, bool highResolution)
{
    if (interface_) {
        interface_->GetDisplacement(u, v, dx, dz, highResolution);
        return;
    }
    dx = 0.0f;
    dz = 0.0f;
}

// Clears the list when it cannot be filled, so old points are not shown again. The environment's
// auxiliary flag is passed on in place of the bool argument.
void FFTOpenCL::GetSprayPoints(SprayPointVector& points, bool)
{
    if (!interface_ || !environment_) {
        points.clear();
        return;
    }
    interface_->GetSprayPoints(points, environment_->GetAuxiliaryFlag());
}

void FFTOpenCL::SetSprayEnabled(int enabled)
{
    if (interface_) interface_->SetSprayEnabled(enabled);
}

// Takes the texture out of each wrapper for the plug-in; a null wrapper becomes a null texture.
bool FFTOpenCL::SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTOpenCL::SetOutputTextures");
        return false;
    }
    if (!interface_->SetOutputTextures(displacement ? displacement->texture : nullptr,
                                       slopeFoam ? slopeFoam->texture : nullptr)) {
        LogMessage("iFFTOpenCL::SetOutputTextures failed for DX11.");
        return false;
    }
    return true;
}

bool FFTOpenCL::SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTOpenCL::SetOutputTextures");
        return false;
    }
    if (!interface_->SetOutputTextures(displacement, slopeFoam)) {
        LogMessage("iFFTOpenCL::SetOutputTextures failed for DX9.");
        return false;
    }
    return true;
}

// The arguments are OpenGL texture names, passed on unchanged.
bool FFTOpenCL::SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTOpenCL::SetOutputTextures");
        return false;
    }
    if (!interface_->SetOutputTextures(displacementTexture, slopeFoamTexture)) {
        LogMessage("IFFTOpenCL::SetOutputTextures failed.");
        return false;
    }
    return true;
}

bool FFTOpenCL::D3D9DeviceLost()
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTOpenCL::D3D9DeviceLost.");
        return false;
    }
    if (!interface_->D3D9DeviceLost()) {
        LogMessage("IFFTOpenCL::D3D9DeviceLost failed.");
        return false;
    }
    return true;
}

// Fetches the device from the environment at the time of the call, so the plug-in gets the one in
// use after the reset.
bool FFTOpenCL::D3D9DeviceReset()
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTOpenCL::D3D9DeviceReset.");
        return false;
    }
    if (!interface_->D3D9DeviceReset(Direct3D9Device(environment_))) {
        LogMessage("IFFTOpenCL::D3D9DeviceReset failed.");
        return false;
    }
    return true;
}

} // namespace Marova
