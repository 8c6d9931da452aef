/*
 * Connects the shared plug-in back-end to the CUDA module and decides whether that module can be
 * used. LoadDLL first consults a probe of the CUDA libraries, made once per process, and then
 * loads the plug-in; IsCompatible afterwards runs the test the plug-in exports. CUDAPlugin
 * supplies what FFTPluginBackend needs to drive the module: its messages, the module itself and
 * the set-up parameters.
 */
#include "FFTCUDA.h"

#include <Marova/Configuration.h>

#include "FFTChoice.h"
#include "FFTPluginModules.h"

#include <string>

namespace Marova {

namespace {

constexpr const char* kCUDALibraryFolder = "/usr/local/cuda/lib64/";

// Whether the CUDA run-time and CUFFT can be opened. Probed once per process,
// as every ocean made without "fft-force-cpu" asks, and what is found stays
// loaded: each carries a C++ run time of its own that allocates as it loads
// and never frees, so every unload would leak (and the plug-in needs them).
struct CUDARuntimeProbe {
    // cufftFound means something only when runtimeFound is true, and cufftError is filled only
    // when CUFFT was tried and failed.
    bool runtimeFound = false;
    bool cufftFound = false;
    std::string cufftError;
};

const CUDARuntimeProbe& ProbeCUDARuntime()
{
    // A static local is initialised once even when threads race for it. Later calls get the first
    // answer, so a library installed while the process runs goes unnoticed.
    static const CUDARuntimeProbe probe = [] {
        CUDARuntimeProbe result;
        DynamicLibrary runtime;
        result.runtimeFound = LoadRuntimeLibrary(runtime, "libcudart.so.13", kCUDALibraryFolder);
        if (!result.runtimeFound) return result;
        // Lets go of the handle so that the local object's destructor does not unload the library.
        runtime.Clear();
        DynamicLibrary cufft;
        result.cufftFound = LoadRuntimeLibrary(cufft, "libcufft.so.12", kCUDALibraryFolder);
        if (result.cufftFound) cufft.Clear();
        else result.cufftError = cufft.GetErrorText();
        return result;
    }();
    return probe;
}

} // namespace

// Filled by position, so the entries must keep the order of the struct's fields. In each pair the
// first text is for a missing interface and the second for a call that failed.
const FFTPluginMessages CUDAPlugin::kMessages = {
    "Null environment passed in to FFTCUDA::Setup",
    "Invalid renderer present in FFTCUDA::Setup",
    {"No valid DLL interface present in FFTCUDA::Setup", nullptr},
    {"No DLL interface present in FFTCUDA::TransformEndToEnd", "IFFTCUDA::TransformEndToEnd failed."},
    {"No DLL interface present in FFTCUDA::SetOutputTextures for DX11.",
     "IFFTCUDA::SetOutputTextures failed for DX11."},
    {"No DLL interface present in FFTCUDA::SetOutputTextures for DX9.", "IFFTCUDA::SetOutputTextures failed for DX9."},
    {"No DLL interface present in FFTCUDA::SetOutputTextures for OpenGL",
     "IFFTCUDA::SetOutputTextures failed for OpenGL."},
    {"No DLL interface present in FFTCUDA::D3D9DeviceLost.", "IFFTCUDA::D3D9DeviceLost failed."},
    {"No DLL interface present in FFTCUDA::D3D9DeviceReset.", "IFFTCUDA::D3D9DeviceReset failed."},
};

DynamicLibrary& CUDAPlugin::Module()
{
    return CUDAModule();
}

bool CUDAPlugin::FillSetupParams(FFTSetupParams& params, const Environment& environment, bool heightReads,
                                 bool directUpload)
{
    FillCommonSetupParams(params, environment, heightReads);
    // A renderer the graphics step cannot serve ends the filling here, before the CUDA-only values
    // are set.
    if (!FillGraphicsSetupParams(params, environment)) return false;
    FillCUDASetupParams(params, directUpload);
    return true;
}

// The header declares this instantiation extern, so the template's members are emitted here for
// every user of the class.
template class FFTPluginBackend<CUDAPlugin>;

bool FFTCUDA::LoadDLL(ResourceLoader* loader)
{
    if (!loader) {
        LogMessage("Null ResourceLoader passed in to FFTCUDA::LoadDLL.");
        return false;
    }

    const CUDARuntimeProbe& probe = ProbeCUDARuntime();
    if (!probe.runtimeFound) {
        // A missing run time is an ordinary refusal and may be held back for the choice's line,
        // whereas a missing CUFFT below is logged at once together with the loader's error.
        ReportRefusal("(INFO) CUDA runtime DLL not found; FFTCUDA::LoadDLL fails.", "no CUDA run time");
        return false;
    }
    if (!probe.cufftFound) {
        LogMessage("(INFO) CUDA CUFFT DLL not found; FFTCUDA::LoadDLL fails.");
        LogMessage(probe.cufftError.c_str());
        return false;
    }

    return LoadPluginModule(CUDAModule(), loader, "MarovaCUDA", "(INFO) Failed to load the MarovaCUDA dll.");
}

bool FFTCUDA::IsCompatible(RendererType)
{
    bool disabled = false;
    Configuration::GetBool("disable-cuda", &disabled);
    if (disabled) {
        LogMessage("(INFO) CUDA explicitly disabled via disable-cuda setting.");
        return false;
    }
    // Looked up in the module on each call, so LoadDLL must have succeeded before; otherwise the
    // lookup yields no function and the back-end is declined.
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

} // namespace Marova
