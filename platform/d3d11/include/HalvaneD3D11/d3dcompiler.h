#pragma once
// The shader compiler. Targets: "fx_5_0" (and fx_4_0/fx_4_1) effects, whose
// code D3DX11CreateEffectFromMemory takes, and the shader profiles vs_*, ps_*,
// gs_*, hs_5_0, ds_5_0 and cs_* with an entry point, whose code the device's
// Create...Shader and CreateInputLayout take. Nothing is compiled to machine
// code: the declarations are parsed and checked, and errors come back as
// "name(line): error: message" text. See platform/effects/README.md for the
// accepted language.
#include <HalvaneD3D/d3dcommon.h>

constexpr UINT D3DCOMPILE_DEBUG = 1u << 0;
constexpr UINT D3DCOMPILE_SKIP_VALIDATION = 1u << 1;
constexpr UINT D3DCOMPILE_SKIP_OPTIMIZATION = 1u << 2;
constexpr UINT D3DCOMPILE_PREFER_FLOW_CONTROL = 1u << 10;
constexpr UINT D3DCOMPILE_ENABLE_STRICTNESS = 1u << 11;
constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL0 = 1u << 14;
constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL1 = 0;
constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL2 = (1u << 14) | (1u << 15);
constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL3 = 1u << 15;

// pSrcData may end with a NUL (counted in SrcDataSize or not). pDefines ends
// with a pair of null pointers; a null Definition defines the name as empty.
// pInclude must be null. pEntrypoint is null or empty for effect targets.
// On failure *ppErrorMsgs (when asked for) holds NUL-terminated text.
HRESULT D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName, const D3D_SHADER_MACRO* pDefines,
                   ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT Flags2,
                   ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs);
