#pragma once
// Effects for Direct3D 11: an effect made from fx_5_0 code, its variables
// (by name, by semantic, elements of arrays, members of structs, typed
// views), techniques and passes. Looking up a name the effect lacks gives a
// variable whose IsValid is false and whose setters fail with E_FAIL.
//
// A pass's Apply binds on the context the shaders of the stages the pass
// names (stages it does not name are left alone), the effect's constant
// buffers with their current values and its textures and samplers on each of
// those stages, and the blend, depth-stencil and rasterizer states it sets.
// Variable objects belong to their effect and have no reference count.
#include <HalvaneD3D11/d3d11.h>

struct D3DX11_PASS_DESC {
    LPCSTR Name;
    UINT Annotations;
    BYTE* pIAInputSignature;  // null when the pass has no vertex shader
    SIZE_T IAInputSignatureSize;
    UINT StencilRef;
    UINT SampleMask;
    FLOAT BlendFactor[4];
};

struct D3DX11_TECHNIQUE_DESC {
    LPCSTR Name;
    UINT Passes;
    UINT Annotations;
};

struct ID3DX11EffectScalarVariable;
struct ID3DX11EffectVectorVariable;
struct ID3DX11EffectMatrixVariable;
struct ID3DX11EffectShaderResourceVariable;

struct ID3DX11EffectVariable {
    virtual BOOL IsValid() = 0;
    virtual ID3DX11EffectVariable* GetMemberByName(LPCSTR Name) = 0;
    virtual ID3DX11EffectVariable* GetElement(UINT Index) = 0;
    // Valid for scalars / vectors / matrices / shader resources (and arrays of them).
    virtual ID3DX11EffectScalarVariable* AsScalar() = 0;
    virtual ID3DX11EffectVectorVariable* AsVector() = 0;
    virtual ID3DX11EffectMatrixVariable* AsMatrix() = 0;
    virtual ID3DX11EffectShaderResourceVariable* AsShaderResource() = 0;

protected:
    ~ID3DX11EffectVariable() = default;
};

// Setters convert to the variable's component type; on an array they set the first element.
struct ID3DX11EffectScalarVariable : ID3DX11EffectVariable {
    virtual HRESULT SetFloat(const float Value) = 0;
    virtual HRESULT GetFloat(float* pValue) = 0;
    virtual HRESULT SetInt(const int Value) = 0;
    virtual HRESULT GetInt(int* pValue) = 0;
    virtual HRESULT SetBool(const BOOL Value) = 0;
    virtual HRESULT GetBool(BOOL* pValue) = 0;

protected:
    ~ID3DX11EffectScalarVariable() = default;
};

// Four values are read or written; a float3 variable takes the first three.
struct ID3DX11EffectVectorVariable : ID3DX11EffectVariable {
    virtual HRESULT SetFloatVector(const float* pData) = 0;
    virtual HRESULT GetFloatVector(float* pData) = 0;
    virtual HRESULT SetIntVector(const int* pData) = 0;
    virtual HRESULT GetIntVector(int* pData) = 0;

protected:
    ~ID3DX11EffectVectorVariable() = default;
};

// Sixteen floats, row-major (element [row][column] at row * 4 + column),
// whatever the variable's packing; a smaller matrix takes the upper-left corner.
struct ID3DX11EffectMatrixVariable : ID3DX11EffectVariable {
    virtual HRESULT SetMatrix(const float* pData) = 0;
    virtual HRESULT GetMatrix(float* pData) = 0;

protected:
    ~ID3DX11EffectMatrixVariable() = default;
};

// The effect holds a reference on the view it is given until replaced or released.
struct ID3DX11EffectShaderResourceVariable : ID3DX11EffectVariable {
    virtual HRESULT SetResource(ID3D11ShaderResourceView* pResource) = 0;
    virtual HRESULT GetResource(ID3D11ShaderResourceView** ppResource) = 0;

protected:
    ~ID3DX11EffectShaderResourceVariable() = default;
};

struct ID3DX11EffectPass {
    virtual BOOL IsValid() = 0;
    virtual HRESULT GetDesc(D3DX11_PASS_DESC* pDesc) = 0;
    virtual HRESULT Apply(UINT Flags, ID3D11DeviceContext* pContext) = 0;

protected:
    ~ID3DX11EffectPass() = default;
};

struct ID3DX11EffectTechnique {
    virtual BOOL IsValid() = 0;
    virtual HRESULT GetDesc(D3DX11_TECHNIQUE_DESC* pDesc) = 0;
    virtual ID3DX11EffectPass* GetPassByIndex(UINT Index) = 0;
    virtual ID3DX11EffectPass* GetPassByName(LPCSTR Name) = 0;

protected:
    ~ID3DX11EffectTechnique() = default;
};

struct ID3DX11Effect : IUnknown {
    virtual BOOL IsValid() = 0;
    virtual HRESULT GetDevice(ID3D11Device** ppDevice) = 0;
    virtual ID3DX11EffectVariable* GetVariableByName(LPCSTR Name) = 0;
    virtual ID3DX11EffectVariable* GetVariableBySemantic(LPCSTR Semantic) = 0;  // case-insensitive
    virtual ID3DX11EffectTechnique* GetTechniqueByIndex(UINT Index) = 0;
    virtual ID3DX11EffectTechnique* GetTechniqueByName(LPCSTR Name) = 0;

protected:
    ~ID3DX11Effect() = default;
};

// pData: code from D3DCompile for an fx_5_0 (or fx_4_x) target. FXFlags must be 0.
HRESULT D3DX11CreateEffectFromMemory(LPCVOID pData, SIZE_T DataLength, UINT FXFlags, ID3D11Device* pDevice,
                                     ID3DX11Effect** ppEffect);

extern const IID IID_ID3DX11Effect;
