#pragma once
// Back-end on the CUDA plug-in module: the whole wave synthesis runs on an
// NVIDIA device, which writes the output textures.
#include "FFTPluginBackend.h"

#include <Marova/IFFTCUDA.h>
#include <Marova/RendererType.h>

namespace Marova {

class DynamicLibrary;
class ResourceLoader;

// The CUDA module as its back-end drives it (see FFTPluginBackend.h).
struct CUDAPlugin {
    using Interface = IFFTCUDA;
    using Factory = GetIFFTCUDAFunction;
    static constexpr const char* kFactoryExport = kGetIFFTCUDAExport;
    static constexpr const char* kName = "NVidia CUDA CUFFT";
    static constexpr bool kHalfSpectrum = true;
    static constexpr bool kDirect3D11Only = false;
    static const FFTPluginMessages kMessages;
    static DynamicLibrary& Module();
    // Tiles, graphics interface and device, and the device choice,
    // synchronisation and direct upload that only CUDA reads.
    static bool FillSetupParams(FFTSetupParams& params, const Environment& environment, bool heightReads,
                                bool directUpload);
};

extern template class FFTPluginBackend<CUDAPlugin>;

class FFTCUDA : public FFTPluginBackend<CUDAPlugin> {
public:
    // Probes the CUDA run time and cuFFT, then loads the plug-in module.
    // Adds one reference to the module.
    static bool LoadDLL(ResourceLoader* loader);
    // "disable-cuda", then the module's own compatibility test. The
    // renderer type is not used.
    static bool IsCompatible(RendererType rendererType);
};

} // namespace Marova
