/*
 * Settles which device context a drawing operation uses; the constructors lead to Take, which
 * notes in owned_ whether the destructor has a reference to give back.
 */
#include "ContextHolderDirectX11.h"

#include "DeviceDirectX11.h"

namespace Marova {

ContextHolderDX11::ContextHolderDX11(const Environment* environment, ID3D11DeviceContext* hostContext)
{
    if (ID3D11Device* device = GetDeviceDX11(environment)) Take(device, hostContext);
}

ContextHolderDX11::ContextHolderDX11(const Environment* environment, Stream* hostContext)
    : ContextHolderDX11(environment, AsDeviceContext(hostContext))
{
}

ContextHolderDX11::ContextHolderDX11(ID3D11Device* device, ID3D11DeviceContext* hostContext)
{
    Take(device, hostContext);
}

void ContextHolderDX11::Take(ID3D11Device* device, ID3D11DeviceContext* hostContext)
{
    if (hostContext) {
        context_ = hostContext;
        return;
    }
    if (!device) return;
    // GetImmediateContext adds a reference, which the destructor must release; owned_ stays false
    // on a null result, so no null check is needed there.
    device->GetImmediateContext(&context_);
    owned_ = context_ != nullptr;
}

ContextHolderDX11::~ContextHolderDX11()
{
    if (owned_) context_->Release();
}

} // namespace Marova
