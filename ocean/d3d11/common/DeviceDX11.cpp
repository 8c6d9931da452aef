/*
 * Fetches an environment's device for the Direct3D 11 renderer, giving null for any other, and
 * tests a device's feature level, where null counts as below 11_0.
 */
#include "DeviceDX11.h"

#include <Marova/Environment.h>

namespace Marova {

ID3D11Device* GetDeviceDX11(const Environment* environment)
{
    if (!environment || environment->GetRendererType() != DIRECTX11) return nullptr;
    // The cast checks nothing at run time; it rests on the renderer type tested above.
    return static_cast<ID3D11Device*>(environment->GetDevice());
}

bool IsFeatureLevel11(ID3D11Device* device)
{
    return device && device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_0;
}

} // namespace Marova
