#pragma once
// Everything set on a device, as plain values and pointers (no references
// held). Comparable, so that a test can check that a device is left as it was
// found, row by row.
#include <HalvaneD3D9/d3d9.h>

#include <map>
#include <string>
#include <vector>

namespace D3D9Test {

constexpr int kRenderStateCount = 256;      // indexed by D3DRENDERSTATETYPE
constexpr int kTextureStageCount = 8;
constexpr int kTextureStageStateCount = 33;  // indexed by D3DTEXTURESTAGESTATETYPE
// Samplers 0 to 15, then D3DDMAPSAMPLER and the four vertex samplers.
constexpr int kSamplerCount = 21;
constexpr int kSamplerStateCount = 14;       // indexed by D3DSAMPLERSTATETYPE
constexpr int kStreamCount = 16;
constexpr int kRenderTargetCount = 4;

// The index into DeviceState::samplers and textures of a sampler number
// (0 to 15, D3DDMAPSAMPLER, D3DVERTEXTEXTURESAMPLER0 to 3); -1 for others.
int SamplerIndex(DWORD sampler);

struct StreamSource {
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

struct DeviceState {
    DWORD renderStates[kRenderStateCount] = {};
    DWORD textureStageStates[kTextureStageCount][kTextureStageStateCount] = {};
    DWORD samplerStates[kSamplerCount][kSamplerStateCount] = {};
    IDirect3DBaseTexture9* textures[kSamplerCount] = {};
    // Transforms that are not the identity, by D3DTRANSFORMSTATETYPE.
    std::map<UINT, D3DMATRIX> transforms;
    D3DVIEWPORT9 viewport = {};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    StreamSource streams[kStreamCount];
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DSurface9* renderTargets[kRenderTargetCount] = {};
    IDirect3DSurface9* depthStencil = nullptr;

    D3DMATRIX Transform(UINT state) const;
};

// One line per row that differs, e.g. "render state 22 (CULLMODE): 3 / 1".
std::vector<std::string> Differences(const DeviceState& a, const DeviceState& b);
inline bool operator==(const DeviceState& a, const DeviceState& b) { return Differences(a, b).empty(); }
inline bool operator!=(const DeviceState& a, const DeviceState& b) { return !(a == b); }

// What is set on the device now.
DeviceState CaptureState(IDirect3DDevice9* device);

// "CULLMODE" for D3DRS_CULLMODE; "" for numbers that are no render state.
const char* RenderStateName(DWORD state);
// Every render state the device keeps, ascending.
const std::vector<DWORD>& RenderStates();

} // namespace D3D9Test
