#pragma once
// Headless devices with chosen capabilities.
#include <HalvaneD3D11/d3d11.h>

namespace D3D11Test {

struct DeviceOptions {
    D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_11_0;
    // Bytes added to every texture row after rounding it up to 16 bytes, so
    // that code which ignores RowPitch fails.
    UINT rowPitchPadding = 64;
    // Accept compute shaders and the FFT library at 11_0 and above: dispatches
    // and transforms are recorded, not run. Off, CreateComputeShader and
    // D3DX11CreateFFT fail with E_NOTIMPL.
    bool recordComputeWork = false;
};

HRESULT CreateDevice(const DeviceOptions& options, ID3D11Device** device, ID3D11DeviceContext** immediateContext);

} // namespace D3D11Test
