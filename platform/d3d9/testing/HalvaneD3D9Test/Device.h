#pragma once
// Headless Direct3D 9 adapters and devices with chosen capabilities, and
// device loss on demand.
#include <HalvaneD3D9/d3d9.h>

#include <string>
#include <vector>

namespace D3D9Test {

struct AdapterOptions {
    DWORD vertexShaderVersion = D3DVS_VERSION(3, 0);
    DWORD pixelShaderVersion = D3DPS_VERSION(3, 0);
    std::string description = "Halvane headless Direct3D 9 adapter";
    DWORD vendorId = 0;
    DWORD maxTextureSize = 8192;
    // Bytes added to every texture row after rounding it up to 16 bytes, so
    // that code which ignores the locked pitch fails.
    UINT rowPitchPadding = 64;
};

// The adapter that Direct3D objects created from now on describe (the
// default options until set again).
void SetAdapterOptions(const AdapterOptions& options);
AdapterOptions GetAdapterOptions();

struct DeviceOptions {
    AdapterOptions adapter;
    bool ex = false;             // an IDirect3DDevice9Ex
    UINT width = 640;            // back buffer
    UINT height = 480;
    bool autoDepthStencil = true;  // a D3DFMT_D24S8 depth-stencil surface of the back buffer's size
};

// Creates the Direct3D object with the adapter options and a device from it;
// the device keeps the Direct3D object until it goes.
HRESULT CreateDevice(const DeviceOptions& options, IDirect3DDevice9** device);

// Loses a normal device: TestCooperativeLevel then gives
// D3DERR_DEVICENOTRESET, default-pool resources refuse Lock, draws and
// clears are dropped, until a Reset succeeds. False for an Ex device, which
// is never lost, and for null.
bool LoseDevice(IDirect3DDevice9* device);
bool IsLost(IDirect3DDevice9* device);
// Draws and clears dropped because the device was lost.
unsigned DroppedCalls(IDirect3DDevice9* device);
// What would make Reset fail now: one line per object (default-pool
// resources still referenced, state blocks, effects and render-to-surface
// objects that were not told the device is lost).
std::vector<std::string> ResetBlockers(IDirect3DDevice9* device);

} // namespace D3D9Test
