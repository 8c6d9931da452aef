/*
 * Decides whether the OpenCL plug-in can be used on this machine and supplies the module-specific
 * parts of the shared back-end template. LoadDLL probes the vendor libraries before it loads the
 * plug-in, and IsCompatible and RunsOnCPU then query exports of the loaded module, so they come
 * after it. Setup and the transforms themselves run in FFTPluginBackend, which reaches this module
 * through OpenCLPlugin.
 */
#include "FFTOpenCL.h"

#include <Marova/Configuration.h>

#include "FFTChoice.h"
#include "FFTPluginModules.h"

namespace Marova {

// The rows are matched by position to the fields of FFTPluginMessages, so a swapped pair would
// still compile but report the wrong operation. In each pair Forward logs the first text when
// there is no interface and the second when the call answers false.
const FFTPluginMessages OpenCLPlugin::kMessages = {
    "Null environment passed into FFTOpenCL::Setup",
    "Invalid renderer present in FFTOpenCL::Setup",
    {"No DLL interface present in FFTOpenCL::Setup", "IFFTOpenCL::Setup failed."},
    {"No DLL interface present in FFTOpenCL::TransformEndToEnd", "IFFTOpenCL::TransformEndToEnd failed."},
    {"No DLL interface present in FFTOpenCL::SetOutputTextures", "iFFTOpenCL::SetOutputTextures failed for DX11."},
    {"No DLL interface present in FFTOpenCL::SetOutputTextures", "iFFTOpenCL::SetOutputTextures failed for DX9."},
    {"No DLL interface present in FFTOpenCL::SetOutputTextures", "IFFTOpenCL::SetOutputTextures failed."},
    {"No DLL interface present in FFTOpenCL::D3D9DeviceLost.", "IFFTOpenCL::D3D9DeviceLost failed."},
    {"No DLL interface present in FFTOpenCL::D3D9DeviceReset.", "IFFTOpenCL::D3D9DeviceReset failed."},
};

DynamicLibrary& OpenCLPlugin::Module()
{
    return OpenCLModule();
}

bool OpenCLPlugin::FillSetupParams(FFTSetupParams& params, const Environment& environment, bool heightReads, bool)
{
    // The last parameter, direct upload, is ignored because only the CUDA module reads it. A false
    // answer from the graphics step makes the template's Setup log invalidRenderer and stop.
    FillCommonSetupParams(params, environment, heightReads);
    return FillGraphicsSetupParams(params, environment);
}

// Pairs with the extern template declaration in the header: other sources rely on the member
// functions being generated here.
template class FFTPluginBackend<OpenCLPlugin>;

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
    // This entry point first appeared in OpenCL 2.0, so finding it serves as the version test
    // without creating a platform or context.
    const bool openCL20 = openCL.GetProcAddress("clCreateCommandQueueWithProperties") != nullptr;
    openCL.Free();
    if (!openCL20) {
        ReportRefusal("(INFO) OpenCL 2.0 not present; FFTOpenCL::LoadDLL fails.", "no OpenCL 2.0");
        return false;
    }

    // Checked ahead of the plug-in so that a missing dependency is reported by its own name and
    // not as a general failure to load the module.
    DynamicLibrary clFFT;
    if (!LoadRuntimeLibrary(clFFT, "libclFFT.so.2", nullptr)) {
        ReportRefusal("(INFO) clFFT library not found; FFTOpenCL::LoadDLL fails.", "no clFFT");
        return false;
    }
    clFFT.Free();

    return LoadPluginModule(OpenCLModule(), loader, "MarovaOpenCL", "(INFO) Failed to load the MarovaOpenCL dll.");
}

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

bool FFTOpenCL::RunsOnCPU()
{
    auto deviceIsCPU =
        reinterpret_cast<OpenCLDeviceIsCPUFunction>(OpenCLModule().GetProcAddress(kOpenCLDeviceIsCPUExport));
    // A module that lacks the export counts as not running on a CPU.
    return deviceIsCPU && deviceIsCPU();
}

} // namespace Marova
