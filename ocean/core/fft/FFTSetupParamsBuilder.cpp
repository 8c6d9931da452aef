/*
 * Translates configuration settings and the environment's renderer into the record a GPU plug-in
 * receives at set-up. The fill functions write separate groups of fields, so a back-end calls the
 * ones its module needs on a record it has zeroed beforehand. Each setting is read into a local
 * that already holds its default.
 */
#include "FFTSetupParamsBuilder.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

namespace Marova {

void FillCommonSetupParams(FFTSetupParams& params, const Environment& environment, bool heightReads)
{
    const double unitScale = environment.GetUnitScale();
    double sizeX = 1024.0, sizeY = 1024.0;
    Configuration::GetDouble("fft-grid-size-x", &sizeX);
    Configuration::GetDouble("fft-grid-size-y", &sizeY);
    // Tile sizes are configured in world lengths and handed over in the application's units: 1024
    // at a unit scale of 2 becomes 512. Gravity and the spray threshold below are passed on as
    // configured, with worldScale alongside.
    params.gridSizeX = static_cast<float>(sizeX / unitScale);
    params.gridSizeY = static_cast<float>(sizeY / unitScale);
    params.worldScale = static_cast<float>(unitScale);
    params.heightReadback = heightReads;

    bool spray = false;
    Configuration::GetBool("fft-enable-spray", &spray);
    params.enableSpray = spray;
    float threshold = 1.0f;
    Configuration::GetFloat("fft-spray-threshold", &threshold);
    params.sprayThreshold = threshold;
    float gravity = 9.81f;
    Configuration::GetFloat("wave-gravity-force", &gravity);
    params.gravity = gravity;
}

bool FillGraphicsSetupParams(FFTSetupParams& params, const Environment& environment)
{
    // The renderer type alone decides what the untyped device pointer is cast to, so the type and
    // the device in the environment must belong together.
    const RendererType type = environment.GetRendererType();
    if (IsOpenGLRenderer(type)) {
        params.graphicsAPI = FFTSetupParams::API_OPENGL;
    } else if (type == DIRECTX9 || type == DIRECTX9_EX) {
        params.graphicsAPI = FFTSetupParams::API_DIRECTX9;
        params.d3d9Device = static_cast<IDirect3DDevice9*>(environment.GetDevice());
    } else if (type == DIRECTX11) {
        params.graphicsAPI = FFTSetupParams::API_DIRECTX11;
        params.d3d11Device = static_cast<ID3D11Device*>(environment.GetDevice());
    } else if (type == NO_RENDERER) {
        // Running without a renderer is a valid case: the device fields stay null and the function
        // still succeeds.
        params.graphicsAPI = FFTSetupParams::API_NONE;
    } else {
        return false;
    }
    return true;
}

void FillCUDASetupParams(FFTSetupParams& params, bool directUpload)
{
    // One device unless asked for more.
    bool multiGPU = false, forceDevice = false, sync = true;
    int deviceId = 0;
    Configuration::GetBool("fft-enable-multi-gpu", &multiGPU);
    Configuration::GetBool("fft-enable-force-device", &forceDevice);
    Configuration::GetInt("fft-force-device-id", &deviceId);
    Configuration::GetBool("fft-enable-sync", &sync);
    params.enableMultiGPU = multiGPU;
    params.forceDevice = forceDevice;
    params.forcedDeviceId = deviceId;
    params.enableSync = sync;
    params.directUpload = directUpload;
}

// Lets the template's D3D9DeviceReset pass on its environment_ unchecked, as a null environment
// gives a null device. The type test keeps a Direct3D 11 device from being cast to the Direct3D 9
// interface.
IDirect3DDevice9* Direct3D9Device(const Environment* environment)
{
    if (!environment) return nullptr;
    const RendererType type = environment->GetRendererType();
    return (type == DIRECTX9 || type == DIRECTX9_EX) ? static_cast<IDirect3DDevice9*>(environment->GetDevice())
                                                     : nullptr;
}

} // namespace Marova
