/*
 * Connects the shared plug-in back-end to the Direct3D 11 compute-shader module. LoadDLL brings in
 * the module, and IsCompatible judges the device itself without calling into it.
 * ComputeShaderPlugin gives FFTPluginBackend the messages, module and set-up parameters.
 */
#include "FFTComputeShader.h"

#include <Marova/Configuration.h>

#include "FFTPluginModules.h"

#include <HalvaneD3D11/d3d11.h>

namespace Marova {

// Filled by position. The null second entry is the invalid-renderer text, not needed as
// FillSetupParams cannot fail here; the null pairs belong to the Direct3D 9 and OpenGL calls,
// which this Direct3D 11 back-end does not serve.
const FFTPluginMessages ComputeShaderPlugin::kMessages = {
    "Null environment passed to FFTComputeShader::Setup",
    nullptr,
    {"No IFFTComputeShader present in FFTComputeShader::Setup", "IFFTComputeShader::Setup failed."},
    {"No IFFTComputeShader present in FFTComputeShader::TransformEndtoEnd",
     "IFFTComputeShader::TransformEndToEnd failed."},
    {"No IFFTComputeShader present in FFTComputeShader::SetOutputTextures.",
     "IFFTComputeShader::SetOutputTextures failed."},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
};

DynamicLibrary& ComputeShaderPlugin::Module()
{
    return ComputeShaderModule();
}

bool ComputeShaderPlugin::FillSetupParams(FFTSetupParams& params, const Environment& environment, bool heightReads,
                                          bool)
{
    FillCommonSetupParams(params, environment, heightReads);
    params.graphicsAPI = FFTSetupParams::API_DIRECTX11;
    // The cast relies on the environment's device being a Direct3D 11 one; FFT::Create checks the
    // renderer type before choosing this back-end.
    params.d3d11Device = static_cast<ID3D11Device*>(environment.GetDevice());
    return true;
}

template class FFTPluginBackend<ComputeShaderPlugin>;

bool FFTComputeShader::LoadDLL(ResourceLoader* loader)
{
    return LoadPluginModule(ComputeShaderModule(), loader, "MarovaComputeShader",
                            "(INFO) Failed to load the MarovaComputeShader dll.");
}

bool FFTComputeShader::IsCompatible(ID3D11Device* device)
{
    // Checked first because the feature level is read from the device below.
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

} // namespace Marova
