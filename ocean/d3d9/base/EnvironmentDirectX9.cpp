/*
 * Asks the host's device for the interface that matches the renderer type and keeps nothing of the
 * answer.
 */
#include "EnvironmentDirectX9.h"

#include <HalvaneD3D9/d3d9.h>

#include <Marova/Environment.h>

#include "base/LogMessage.h"

namespace Marova {

bool EnvironmentDirectX9::Initialize()
{
    auto* device = static_cast<IUnknown*>(environment_->GetDevice());
    const bool ex = environment_->GetRendererType() == DIRECTX9_EX;
    void* answer = nullptr;
    // A null device is caught before the query and gets the same message as one of the wrong type.
    if (!device || FAILED(device->QueryInterface(ex ? IID_IDirect3DDevice9Ex : IID_IDirect3DDevice9, &answer))) {
        LogMessage(ex ? "The device passed to Environment::Initialize is not a Direct3D 9Ex device."
                      : "The device passed to Environment::Initialize is not a Direct3D 9 device.");
        return false;
    }
    // QueryInterface added a reference; giving it back leaves the host's count unchanged.
    static_cast<IUnknown*>(answer)->Release();
    return true;
}

} // namespace Marova
