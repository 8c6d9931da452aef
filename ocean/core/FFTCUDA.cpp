/*
 * Runs the wave synthesis on a CUDA plug-in module that is opened at run time. LoadDLL has to
 * succeed first: it probes for the CUDA libraries, loads the module and binds its factory, and
 * IsCompatible then asks an export of that module whether the machine will do. Setup obtains an
 * interface from the factory, and the remaining calls forward to it, answering false, zeros or an
 * empty list while there is none. The module and the factory pointer are shared by all instances,
 * whereas each instance owns its interface and releases it before it frees the module.
 */
#include "FFTCUDA.h"

#include <Marova/Allocator.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/IFFTCUDA.h>

#include "FFTChoice.h"
#include "FFTPluginModules.h"
#include "FFTSetupParamsBuilder.h"
#include "LogMessage.h"

#include <string>

namespace Marova {

namespace {

constexpr const char* kCUDALibraryFolder = "/usr/local/cuda/lib64/";

// Bound by LoadDLL, called by Setup while the module is held.
GetIFFTCUDAFunction g_getInterface = nullptr;

// Whether the CUDA run-time and CUFFT can be opened. Probed once per process,
// as every ocean made without "fft-force-cpu" asks, and what is found stays
// loaded: each carries a C++ run time of its own that allocates as it loads
// and never frees, so every unload would leak (and the plug-in needs them).
struct CUDARuntimeProbe {
    bool runtimeFound = false;
    bool cufftFound = false;
    std::string cufftError;
};

// The initialiser of the static runs once, even with several threads asking, and every later call
// returns the stored answer. A failure is kept as well, so a run time installed while the process
// is running goes unnoticed.
const CUDARuntimeProbe& ProbeCUDARuntime()
{
    static const CUDARuntimeProbe probe = [] {
        CUDARuntimeProbe result;
        DynamicLibrary runtime;
        result.runtimeFound = LoadRuntimeLibrary(runtime, "libcudart.so.13", kCUDALibraryFolder);
        // Stops before CUFFT is tried, leaving cufftFound false and cufftError empty. Readers must
        // therefore test runtimeFound first, or they would blame CUFFT for a missing run time.
        if (!result.runtimeFound) return result;
        // Clear, not Free: the local handle lets go of the library without unloading it. The same
        // is done for CUFFT below.
        runtime.Clear();
        DynamicLibrary cufft;
        result.cufftFound = LoadRuntimeLibrary(cufft, "libcufft.so.12", kCUDALibraryFolder);
        // The text is copied into the result because the handle it comes from ends with this
        // lambda.
        if (result.cufftFound) cufft.Clear();
        else result.cufftError = cufft.GetErrorText();
        return result;
    }();
    return probe;
}

} // namespace

// Goes from the shared probe to the module itself, so the module is not opened on a machine
// without the CUDA libraries. Each early return leaves g_getInterface as it was.
bool FFTCUDA::LoadDLL(ResourceLoader* loader)
{
    if (!loader) {
        LogMessage("Null ResourceLoader passed in to FFTCUDA::LoadDLL.");
        return false;
    }

    const CUDARuntimeProbe& probe = ProbeCUDARuntime();
    if (!probe.runtimeFound) {
        ReportRefusal("(INFO) CUDA runtime DLL not found; FFTCUDA::LoadDLL fails.", "no CUDA run time");
        return false;
    }
    if (!probe.cufftFound) {
        LogMessage("(INFO) CUDA CUFFT DLL not found; FFTCUDA::LoadDLL fails.");
        LogMessage(probe.cufftError.c_str());
        return false;
    }

    if (!LoadPluginModule(CUDAModule(), loader, "MarovaCUDA", "(INFO) Failed to load the MarovaCUDA dll."))
        return false;
    // The result is not tested here; Setup checks the pointer before calling it.
    g_getInterface = reinterpret_cast<GetIFFTCUDAFunction>(CUDAModule().GetProcAddress(kGetIFFTCUDAExport));
    return true;
}

// Needs the module loaded by LoadDLL, because the test is one of its exports. The renderer type
// plays no part. The setting is read first, so with CUDA disabled no code of the module is run.
bool FFTCUDA::IsCompatible(RendererType)
{
    // Starts as false so that CUDA stays enabled unless the configuration says otherwise.
    bool disabled = false;
    Configuration::GetBool("disable-cuda", &disabled);
    if (disabled) {
        LogMessage("(INFO) CUDA explicitly disabled via disable-cuda setting.");
        return false;
    }
    auto isCompatible =
        reinterpret_cast<IsCompatibleCUDAFunction>(CUDAModule().GetProcAddress(kIsCompatibleCUDAExport));
    if (!isCompatible) {
        LogMessage("FFTCUDA::IsCompatible failed because no DLL interface was present.");
        return false;
    }
    if (!isCompatible()) {
        ReportRefusal("(INFO) CUDA compatibility test failed.", "no CUDA device");
        return false;
    }
    return true;
}

// The order matters: Cleanup and the deletion run code that lives in the module, so the interface
// must be gone before the module may be unloaded.
FFTCUDA::~FFTCUDA()
{
    ReleaseInterface();
    CUDAModule().Free();
}

// Setting the pointer to null makes a second call harmless, which matters as both Setup and the
// destructor call this.
void FFTCUDA::ReleaseInterface()
{
    if (!interface_) return;
    interface_->Cleanup();
    delete interface_;
    interface_ = nullptr;
}

// May be called again: the old interface is released and a new one built. The size is stored
// before any check, so nx_ and ny_ hold the requested values even when this returns false. An
// interface whose own Setup fails stays in interface_ until the next Setup or the destructor
// releases it.
bool FFTCUDA::Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
                    bool directUpload)
{
    nx_ = nx;
    ny_ = ny;
    if (!environment) {
        LogMessage("Null environment passed in to FFTCUDA::Setup");
        return false;
    }

    ReleaseInterface();
    // Both tests are needed. g_getInterface is not reset when the module is freed, so on its own
    // it could point into code that is no longer loaded.
    if (CUDAModule().IsLoaded() && g_getInterface) interface_ = g_getInterface(GetAllocator());
    if (!interface_) {
        LogMessage("No valid DLL interface present in FFTCUDA::Setup");
        return false;
    }

    // Cleared first, so nothing from an earlier Setup survives in fields that the steps below
    // leave alone.
    params_ = FFTSetupParams{};
    FillCommonSetupParams(params_, *environment, heightReads);
    // Fails when the environment's renderer is not one that the parameters can describe; the
    // plug-in is then not set up at all.
    if (!FillGraphicsSetupParams(params_, *environment)) {
        LogMessage("Invalid renderer present in FFTCUDA::Setup");
        return false;
    }
    FillCUDASetupParams(params_, directUpload);
    return interface_->Setup(nx, ny, fieldCount, environment->GetResourceLoader(), &params_);
}

// Both failures return false, but the log tells them apart: no interface means that Setup did not
// get one, the other message that the plug-in refused the work.
bool FFTCUDA::TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness,
                                float depth, float loopPeriod, bool h0Changed)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTCUDA::TransformEndToEnd");
        return false;
    }
    if (!interface_->TransformEndToEnd(h0, time, timeStep, choppiness, depth, loopPeriod, h0Changed)) {
        LogMessage("IFFTCUDA::TransformEndToEnd failed.");
        return false;
    }
    return true;
}

// Returns false without logging when there is no interface, unlike TransformEndToEnd.
bool FFTCUDA::UpdateOutputTextures(double, Stream*, Camera*)
{
    return interface_ && interface_->UpdateOutputTextures();
}

// Without an interface the height is 0, as on a flat sea.
float FFTCUDA::GetHeight(float u, float v, bool highResolution)
{
    return interface_ ? interface_->GetHeight(u, v, highResolution) : 0.0f;
}

void FFTCUDA::GetDisplacement(float u, float v, float& dx, float& dz, bool highResolution)
{
    if (interface_) {
        interface_->GetDisplacement(u, v, dx, dz, highResolution);
        return;
    }
    dx = 0.0f;
    dz = 0.0f;
}

// The list is emptied when nothing can be asked, so the caller does not go on using points from an
// earlier call. The environment is needed too, since its auxiliary flag is passed on; the bool
// argument is ignored.
void FFTCUDA::GetSprayPoints(SprayPointVector& points, bool)
{
    if (!interface_ || !environment_) {
        points.clear();
        return;
    }
    interface_->GetSprayPoints(points, environment_->GetAuxiliaryFlag());
}

void FFTCUDA::SetSprayEnabled(int enabled)
{
    if (interface_) interface_->SetSprayEnabled(enabled);
}

// The plug-in takes the bare textures, so the wrappers are opened here. Either wrapper may be null
// and is then passed on as a null texture.
bool FFTCUDA::SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTCUDA::SetOutputTextures for DX11.");
        return false;
    }
    if (!interface_->SetOutputTextures(displacement ? displacement->texture : nullptr,
                                       slopeFoam ? slopeFoam->texture : nullptr)) {
        LogMessage("IFFTCUDA::SetOutputTextures failed for DX11.");
        return false;
    }
    return true;
}

bool FFTCUDA::SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTCUDA::SetOutputTextures for DX9.");
        return false;
    }
    if (!interface_->SetOutputTextures(displacement, slopeFoam)) {
        LogMessage("IFFTCUDA::SetOutputTextures failed for DX9.");
        return false;
    }
    return true;
}

// Takes OpenGL texture names, which are plain integers, so there is no wrapper to open.
bool FFTCUDA::SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture)
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTCUDA::SetOutputTextures for OpenGL");
        return false;
    }
    if (!interface_->SetOutputTextures(displacementTexture, slopeFoamTexture)) {
        LogMessage("IFFTCUDA::SetOutputTextures failed for OpenGL.");
        return false;
    }
    return true;
}

bool FFTCUDA::D3D9DeviceLost()
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTCUDA::D3D9DeviceLost.");
        return false;
    }
    if (!interface_->D3D9DeviceLost()) {
        LogMessage("IFFTCUDA::D3D9DeviceLost failed.");
        return false;
    }
    return true;
}

// Unlike D3D9DeviceLost, this hands the plug-in a device, fetched anew from the environment at the
// time of the reset.
bool FFTCUDA::D3D9DeviceReset()
{
    if (!interface_) {
        LogMessage("No DLL interface present in FFTCUDA::D3D9DeviceReset.");
        return false;
    }
    if (!interface_->D3D9DeviceReset(Direct3D9Device(environment_))) {
        LogMessage("IFFTCUDA::D3D9DeviceReset failed.");
        return false;
    }
    return true;
}

} // namespace Marova
