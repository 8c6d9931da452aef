/*
 * Ties each variable to the several COM-like interfaces through which it can be used. A node
 * contains its facets by value and each facet points back to the node, so converting between
 * interfaces allocates nothing and every returned pointer lives as long as its node. Nodes own
 * their children, while the effect and the layout are only referenced and must outlive them.
 */
#pragma once
// The variable objects of an effect: one node per variable, array element
// and struct member, each offering the typed interfaces. A node without
// layout information is the invalid variable that failed lookups return.
#include <HalvaneD3D11/d3dx11effect.h>
#include <HalvaneFX/ConstantLayout.h>

#include <memory>
#include <vector>

namespace D3D11Headless {

class Effect;
// Declared ahead because facets store a node pointer while the node needs the complete facet
// types.
class EffectVariable;

template <class Interface>
class VariableFacet : public Interface {
public:
    explicit VariableFacet(EffectVariable* node) : node_(node) {}
    virtual ~VariableFacet() = default;

    BOOL IsValid() override;
    ID3DX11EffectVariable* GetMemberByName(LPCSTR name) override;
    ID3DX11EffectVariable* GetElement(UINT index) override;
    ID3DX11EffectScalarVariable* AsScalar() override;
    ID3DX11EffectVectorVariable* AsVector() override;
    ID3DX11EffectMatrixVariable* AsMatrix() override;
    ID3DX11EffectShaderResourceVariable* AsShaderResource() override;

protected:
    // Not owned: this is the node that contains the facet, so it is never null and cannot go away
    // first.
    EffectVariable* node_;
};

class ScalarFacet final : public VariableFacet<ID3DX11EffectScalarVariable> {
public:
    using VariableFacet::VariableFacet;
    HRESULT SetFloat(const float value) override;
    HRESULT GetFloat(float* value) override;
    HRESULT SetInt(const int value) override;
    HRESULT GetInt(int* value) override;
    HRESULT SetBool(const BOOL value) override;
    HRESULT GetBool(BOOL* value) override;
};

class VectorFacet final : public VariableFacet<ID3DX11EffectVectorVariable> {
public:
    using VariableFacet::VariableFacet;
    HRESULT SetFloatVector(const float* data) override;
    HRESULT GetFloatVector(float* data) override;
    HRESULT SetIntVector(const int* data) override;
    HRESULT GetIntVector(int* data) override;
};

class MatrixFacet final : public VariableFacet<ID3DX11EffectMatrixVariable> {
public:
    using VariableFacet::VariableFacet;
    HRESULT SetMatrix(const float* data) override;
    HRESULT GetMatrix(float* data) override;
};

class ResourceFacet final : public VariableFacet<ID3DX11EffectShaderResourceVariable> {
public:
    using VariableFacet::VariableFacet;
    HRESULT SetResource(ID3D11ShaderResourceView* view) override;
    HRESULT GetResource(ID3D11ShaderResourceView** view) override;
};

class EffectVariable {
public:
    // info null: the invalid variable.
    EffectVariable(Effect* effect, const HalvaneFX::VariableInfo* info);
    // A copy's facets would still point to the node they were copied from, so nodes stay where
    // they were built.
    EffectVariable(const EffectVariable&) = delete;
    EffectVariable& operator=(const EffectVariable&) = delete;

    static EffectVariable& Invalid();

    bool Valid() const { return info_ != nullptr; }
    Effect* Owner() const { return effect_; }
    // Call only on a valid node; the invalid one has no layout information to dereference.
    const HalvaneFX::VariableInfo& Info() const { return *info_; }
    EffectVariable* Member(const char* name);
    EffectVariable* Element(UINT index);

    ID3DX11EffectVariable* AsVariable() { return &variable_; }
    ID3DX11EffectScalarVariable* AsScalar();
    ID3DX11EffectVectorVariable* AsVector();
    ID3DX11EffectMatrixVariable* AsMatrix();
    ID3DX11EffectShaderResourceVariable* AsShaderResource();

    // False (after counting the call for failure injection, and reporting
    // use of a released effect) when a setter or getter must fail.
    bool Usable(const char* method) const;

private:
    Effect* effect_;
    // Null marks the invalid node, and Valid() tests nothing else.
    const HalvaneFX::VariableInfo* info_;
    // Elements for an array, members for a struct, in layout order. Held by pointer because nodes
    // can be neither copied nor moved.
    std::vector<std::unique_ptr<EffectVariable>> children_;
    VariableFacet<ID3DX11EffectVariable> variable_;
    ScalarFacet scalar_;
    VectorFacet vector_;
    MatrixFacet matrix_;
    ResourceFacet resource_;
};

} // namespace D3D11Headless
