#pragma once
// Back-end on the Direct3D 11 compute-shader plug-in module: the whole wave
// synthesis runs in compute shaders, which write the output textures.
#include "FFTPluginBackend.h"

#include <Marova/Direct3DTypes.h>
#include <Marova/IFFTComputeShader.h>

namespace Marova {

class DynamicLibrary;
class ResourceLoader;

// The compute-shader module as its back-end drives it (see
// FFTPluginBackend.h).
struct ComputeShaderPlugin {
    using Interface = IFFTComputeShader;
    using Factory = GetIFFTComputeShaderFunction;
    static constexpr const char* kFactoryExport = kGetIFFTComputeShaderExport;
    static constexpr const char* kName = "DirectX11 Compute Shader";
    static constexpr bool kHalfSpectrum = false;
    static constexpr bool kDirect3D11Only = true;
    static const FFTPluginMessages kMessages;
    static DynamicLibrary& Module();
    // Tiles, and Direct3D 11 on the environment's device whatever the
    // renderer type.
    static bool FillSetupParams(FFTSetupParams& params, const Environment& environment, bool heightReads,
                                bool directUpload);
};

extern template class FFTPluginBackend<ComputeShaderPlugin>;

class FFTComputeShader : public FFTPluginBackend<ComputeShaderPlugin> {
public:
    // Loads the plug-in module. Adds one reference to the module.
    static bool LoadDLL(ResourceLoader* loader);
    // "disable-compute-shader", then feature level 11_0 or above.
    static bool IsCompatible(ID3D11Device* device);
};

} // namespace Marova
