#pragma once
// The Direct3D object: one adapter described by the adapter options in force
// when it was made, and the devices made on it.
#include <HalvaneD3D9/d3d9.h>
#include <HalvaneD3D9Test/Device.h>

#include <atomic>

namespace D3D9Headless {

class Direct3D final : public IDirect3D9Ex {
public:
    Direct3D(const D3D9Test::AdapterOptions& options, bool ex) : options_(options), ex_(ex) {}

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;
    HRESULT CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                           D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullscreenMode,
                           IDirect3DDevice9Ex** device) override;

    // The capabilities the adapter options give.
    static D3DCAPS9 CapsOf(const D3D9Test::AdapterOptions& options);

private:
    ~Direct3D() = default;
    HRESULT Make(UINT adapter, D3DDEVTYPE type, DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters, bool ex,
                 const char* method, IDirect3DDevice9** device);

    D3D9Test::AdapterOptions options_;
    bool ex_;
    std::atomic<ULONG> refs_{1};
};

} // namespace D3D9Headless
