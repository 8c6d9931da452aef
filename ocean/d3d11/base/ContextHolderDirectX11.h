#pragma once
// The device context of one drawing operation: the host's, used as given
// (immediate or deferred) and never released, or, when the host gives none,
// the device's immediate context, fetched for the scope and released at its
// end. Every drawing operation builds one and does nothing without a context.
#include <HalvaneD3D11/d3d11.h>

namespace Marova {

class Environment;
class Stream;

class ContextHolderDX11 {
public:
    // Holds nothing when the environment, or its Direct3D 11 device, is
    // missing, whatever the host passed.
    ContextHolderDX11(const Environment* environment, ID3D11DeviceContext* hostContext);
    ContextHolderDX11(const Environment* environment, Stream* hostContext);
    // Holds the host's context even without a device.
    ContextHolderDX11(ID3D11Device* device, ID3D11DeviceContext* hostContext);
    ~ContextHolderDX11();

    ContextHolderDX11(const ContextHolderDX11&) = delete;
    ContextHolderDX11& operator=(const ContextHolderDX11&) = delete;

    ID3D11DeviceContext* Get() const { return context_; }

private:
    void Take(ID3D11Device* device, ID3D11DeviceContext* hostContext);

    ID3D11DeviceContext* context_ = nullptr;
    bool owned_ = false;
};

} // namespace Marova
