#pragma once
// How the Direct3D 11 renderer reaches its device and the host's device
// context. The ocean's drawing calls take a "context" (a Stream*): on
// Direct3D 11 it is the host's ID3D11DeviceContext (immediate or deferred),
// or null for the device's immediate context. Texture handles (std::uint64_t)
// are shader-resource views.
#include <HalvaneD3D11/d3d11.h>

#include <cstdint>

namespace Marova {

class Environment;
class Stream;

inline ID3D11DeviceContext* AsDeviceContext(Stream* context)
{
    return reinterpret_cast<ID3D11DeviceContext*>(context);
}

inline ID3D11ShaderResourceView* AsShaderResourceView(std::uint64_t texture)
{
    return reinterpret_cast<ID3D11ShaderResourceView*>(static_cast<std::uintptr_t>(texture));
}

inline std::uint64_t AsTextureHandle(ID3D11ShaderResourceView* view)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(view));
}

// The environment's Direct3D 11 device; null without an environment, for
// another renderer type, or when the host gave none.
ID3D11Device* GetDeviceDX11(const Environment* environment);

// Whether the device reaches feature level 11_0 (unordered access, compute).
bool IsFeatureLevel11(ID3D11Device* device);

// The largest 2-D texture side of the device's feature level (0 without one).
int LargestTextureSideDX11(ID3D11Device* device);

// Releases a COM object that may be null and clears the pointer.
template <typename T>
void SafeRelease(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

} // namespace Marova
