#pragma once
// Back-end on the OpenCL (clFFT) plug-in module: the whole wave synthesis
// runs on an OpenCL device, which writes the output textures.
#include "FFTPluginBackend.h"

#include <Marova/IFFTOpenCL.h>
#include <Marova/RendererType.h>

namespace Marova {

class DynamicLibrary;
class ResourceLoader;

// The OpenCL module as its back-end drives it (see FFTPluginBackend.h).
struct OpenCLPlugin {
    using Interface = IFFTOpenCL;
    using Factory = GetIFFTOpenCLFunction;
    static constexpr const char* kFactoryExport = kGetIFFTOpenCLExport;
    static constexpr const char* kName = "OpenCL clAMDFFT";
    static constexpr bool kHalfSpectrum = false;
    static constexpr bool kDirect3D11Only = false;
    static const FFTPluginMessages kMessages;
    static DynamicLibrary& Module();
    // Tiles, graphics interface and device.
    static bool FillSetupParams(FFTSetupParams& params, const Environment& environment, bool heightReads,
                                bool directUpload);
};

extern template class FFTPluginBackend<OpenCLPlugin>;

class FFTOpenCL : public FFTPluginBackend<OpenCLPlugin> {
public:
    // Probes the OpenCL 2.0 ICD loader and clFFT, then loads the plug-in
    // module. Adds one reference to the module.
    static bool LoadDLL(ResourceLoader* loader);
    // "disable-opencl", then the module's compatibility test for the type.
    static bool IsCompatible(RendererType rendererType);
    // Whether the loaded module would run on a CPU device, where the CPU
    // transforms are faster; false when it cannot tell.
    static bool RunsOnCPU();
};

} // namespace Marova
