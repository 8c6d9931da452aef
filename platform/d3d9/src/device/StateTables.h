#pragma once
// The device's state catalogue: which render, texture-stage and sampler
// states exist, their names and values when a device is made or reset, and
// the words effect files may give them.
#include <HalvaneD3D9Test/State.h>

#include <string>

namespace D3D9Headless {

// How an effect file may spell a state's value besides numbers.
enum class ValueWords { Number, Float, Bool, ZBuffer, Fill, Shade, Blend, BlendOp, Cull, Compare, StencilOp, Fog,
                        MaterialSource, Address, Filter };

struct RenderStateInfo {
    DWORD state;
    const char* name;  // without the D3DRS_ prefix
    DWORD initial;
    ValueWords words;
};

// Null for numbers that are no render state.
const RenderStateInfo* FindRenderState(DWORD state);
// By name, any case ("ZEnable", "CULLMODE"); null when unknown.
const RenderStateInfo* FindRenderState(const std::string& name);
const std::vector<RenderStateInfo>& RenderStateTable();

bool IsTextureStageState(DWORD type);
const char* TextureStageStateName(DWORD type);
bool IsSamplerState(DWORD type);
const char* SamplerStateName(DWORD type);
// Sampler state by effect-file name, any case; 0 when unknown.
DWORD FindSamplerState(const std::string& name);
ValueWords SamplerStateWords(DWORD type);

// A value word of the kind ("CCW", "SrcAlpha", "Linear", "true"), any case;
// false when it is none.
bool LookupValueWord(ValueWords words, const std::string& word, DWORD& value);

// The state of a device just made or reset: every render, texture-stage and
// sampler state at its initial value, identity transforms, the viewport over
// the render target, nothing bound but the render target and depth-stencil
// surface.
D3D9Test::DeviceState InitialState(IDirect3DSurface9* renderTarget, IDirect3DSurface9* depthStencil, UINT width,
                                   UINT height);

} // namespace D3D9Headless
