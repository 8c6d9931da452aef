/*
 * Reads the environment's device and its feature level, answering null, false or 0 when there is
 * no device.
 */
#include "DeviceDirectX11.h"

#include <Marova/Environment.h>

namespace Marova {

ID3D11Device* GetDeviceDX11(const Environment* environment)
{
    // The untyped pointer from GetDevice is cast unchecked, so the renderer type has to be tested
    // first.
    if (!environment || environment->GetRendererType() != DIRECTX11) return nullptr;
    return static_cast<ID3D11Device*>(environment->GetDevice());
}

bool IsFeatureLevel11(ID3D11Device* device)
{
    return device && device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_0;
}

int LargestTextureSideDX11(ID3D11Device* device)
{
    if (!device) return 0;
    const D3D_FEATURE_LEVEL level = device->GetFeatureLevel();
    if (level >= D3D_FEATURE_LEVEL_11_0) return static_cast<int>(D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION);
    if (level >= D3D_FEATURE_LEVEL_10_0) return 8192;
    return level >= D3D_FEATURE_LEVEL_9_3 ? 4096 : 2048;
}

} // namespace Marova
