#pragma once
// D3DX effects (fx_2_0) over the shared effect language: parameters by
// handle, techniques with passes that set shaders, render and sampler
// states, and the device-loss calls.
#include <HalvaneD3D9/d3dx9core.h>
#include <HalvaneD3D9/d3dx9math.h>

// A parameter or technique of an effect; a name is accepted wherever a
// handle is. Null means none.
typedef const char* D3DXHANDLE;

struct ID3DXEffectPool;
struct ID3DXInclude;

#define D3DXSHADER_DEBUG (1 << 0)
#define D3DXSHADER_SKIPOPTIMIZATION (1 << 2)
#define D3DXSHADER_PREFER_FLOW_CONTROL (1 << 10)
#define D3DXSHADER_AVOID_FLOW_CONTROL (1 << 9)

// Begin flags: without them Begin saves the device state the passes change
// and End restores it.
#define D3DXFX_DONOTSAVESTATE (1 << 0)
#define D3DXFX_DONOTSAVESHADERSTATE (1 << 1)
#define D3DXFX_DONOTSAVESAMPLERSTATE (1 << 2)

struct ID3DXEffect : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // parent null: a top-level parameter; else a member of that struct
    // parameter. Paths such as "wakes[3].amplitude" are accepted. Null when
    // there is none.
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) = 0;
    virtual D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;

    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) = 0;
    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT value) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;

    // Values set after BeginPass reach the device at CommitChanges (or the
    // next BeginPass).
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    // A lost effect refuses Begin until OnResetDevice, and lets go of the
    // default-pool textures set on its parameters.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    ~ID3DXEffect() = default;
};

// Compiles fx_2_0 source. Include handlers and effect pools are not
// offered (pass null); errors come back as "memory(line): error: ..." text.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID source, UINT sourceLength, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors);

extern const IID IID_ID3DXEffect;
