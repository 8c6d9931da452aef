/*
 * Gives typed read and write access to an effect's constants and texture bindings. A tree of nodes
 * mirrors the layout, and each node embeds one facet per typed interface; a facet goes back to its
 * node for navigation, conversion and checks. Setters and getters first ask the node whether it is
 * usable, then let the owning effect store or load the value, so no value is kept here. Navigation
 * never yields null: a wrong name, index or type leads to the invalid node, whose setters and
 * getters return E_FAIL.
 */
#include "EffectVariable.h"

#include "Effect.h"

#include <HalvaneD3DCommon/FailurePlan.h>
#include <HalvaneFX/ConstantValues.h>

namespace D3D11Headless {

// ---- nodes ----

EffectVariable::EffectVariable(Effect* effect, const HalvaneFX::VariableInfo* info)
    : effect_(effect), info_(info), variable_(this), scalar_(this), vector_(this), matrix_(this), resource_(this)
{
    if (!info) return;
    // Builds the whole subtree by recursion. Children keep pointers into info->children, so the
    // layout must stay in place as long as the nodes live.
    for (const HalvaneFX::VariableInfo& child : info->children)
        children_.push_back(std::make_unique<EffectVariable>(effect, &child));
}

EffectVariable& EffectVariable::Invalid()
{
    static EffectVariable invalid(nullptr, nullptr);
    return invalid;
}

EffectVariable* EffectVariable::Member(const char* name)
{
    // An array of structs is refused because its children are elements, not members:
    // lights[2].color is reached with Element(2) and then Member("color").
    if (!Valid() || !name || info_->IsArray() || info_->type.cls != HalvaneFX::TypeClass::Struct) return &Invalid();
    for (auto& child : children_)
        if (child->info_->name == name) return child.get();
    return &Invalid();
}

EffectVariable* EffectVariable::Element(UINT index)
{
    if (!Valid() || !info_->IsArray() || index >= children_.size()) return &Invalid();
    return children_[index].get();
}

ID3DX11EffectScalarVariable* EffectVariable::AsScalar()
{
    // Only the type class is compared, so an array of scalars gets this interface too. On a
    // mismatch the caller receives the invalid node's facet.
    return Valid() && info_->type.cls == HalvaneFX::TypeClass::Scalar ? &scalar_ : &Invalid().scalar_;
}

ID3DX11EffectVectorVariable* EffectVariable::AsVector()
{
    return Valid() && info_->type.cls == HalvaneFX::TypeClass::Vector ? &vector_ : &Invalid().vector_;
}

ID3DX11EffectMatrixVariable* EffectVariable::AsMatrix()
{
    return Valid() && info_->type.cls == HalvaneFX::TypeClass::Matrix ? &matrix_ : &Invalid().matrix_;
}

ID3DX11EffectShaderResourceVariable* EffectVariable::AsShaderResource()
{
    // Resources are recognised by their t register, not by a type class.
    return Valid() && info_->registerKind == 't' ? &resource_ : &Invalid().resource_;
}

bool EffectVariable::Usable(const char* method) const
{
    // Tested first because the invalid node has no effect to ask; calls on it do not reach failure
    // injection either.
    if (!Valid()) return false;
    if (D3DCommon::InjectFailure(method)) return false;
    return effect_->Usable(method);
}

// ---- the common interface ----

template <class Interface>
BOOL VariableFacet<Interface>::IsValid()
{
    return node_->Valid() ? TRUE : FALSE;
}

template <class Interface>
ID3DX11EffectVariable* VariableFacet<Interface>::GetMemberByName(LPCSTR name)
{
    return node_->Member(name)->AsVariable();
}

template <class Interface>
ID3DX11EffectVariable* VariableFacet<Interface>::GetElement(UINT index)
{
    return node_->Element(index)->AsVariable();
}

template <class Interface>
ID3DX11EffectScalarVariable* VariableFacet<Interface>::AsScalar()
{
    return node_->AsScalar();
}

template <class Interface>
ID3DX11EffectVectorVariable* VariableFacet<Interface>::AsVector()
{
    return node_->AsVector();
}

template <class Interface>
ID3DX11EffectMatrixVariable* VariableFacet<Interface>::AsMatrix()
{
    return node_->AsMatrix();
}

template <class Interface>
ID3DX11EffectShaderResourceVariable* VariableFacet<Interface>::AsShaderResource()
{
    return node_->AsShaderResource();
}

// The template's method bodies are in this file only, so these lines generate them for the five
// interfaces in use. A facet over another interface needs its own line, or files that use it may
// not link.
template class VariableFacet<ID3DX11EffectVariable>;
template class VariableFacet<ID3DX11EffectScalarVariable>;
template class VariableFacet<ID3DX11EffectVectorVariable>;
template class VariableFacet<ID3DX11EffectMatrixVariable>;
template class VariableFacet<ID3DX11EffectShaderResourceVariable>;

// ---- values ----

namespace {

// Loads the variable's values as doubles, which hold every 32-bit int and float exactly, so each
// getter can convert to the type it returns.
std::vector<double> Load(EffectVariable* node) { return node->Owner()->Load(node->Info()); }

} // namespace

HRESULT ScalarFacet::SetFloat(const float value)
{
    if (!node_->Usable("ID3DX11EffectScalarVariable::SetFloat")) return E_FAIL;
    node_->Owner()->StoreFloats(node_->Info(), &value, 1);
    return S_OK;
}

HRESULT ScalarFacet::GetFloat(float* value)
{
    if (!value || !node_->Usable("ID3DX11EffectScalarVariable::GetFloat")) return E_FAIL;
    *value = static_cast<float>(Load(node_)[0]);
    return S_OK;
}

HRESULT ScalarFacet::SetInt(const int value)
{
    if (!node_->Usable("ID3DX11EffectScalarVariable::SetInt")) return E_FAIL;
    node_->Owner()->StoreInts(node_->Info(), &value, 1);
    return S_OK;
}

// The cast drops the fraction: a stored 2.7 reads as 2 and -2.7 as -2.
HRESULT ScalarFacet::GetInt(int* value)
{
    if (!value || !node_->Usable("ID3DX11EffectScalarVariable::GetInt")) return E_FAIL;
    *value = static_cast<int>(Load(node_)[0]);
    return S_OK;
}

HRESULT ScalarFacet::SetBool(const BOOL value)
{
    if (!node_->Usable("ID3DX11EffectScalarVariable::SetBool")) return E_FAIL;
    // BOOL is an int, so any non-zero value, such as 5, is reduced to 1 before it is stored.
    const int flag = value ? 1 : 0;
    node_->Owner()->StoreInts(node_->Info(), &flag, 1);
    return S_OK;
}

// Any non-zero number counts as true, so 0.5 gives TRUE here although GetInt gives 0.
HRESULT ScalarFacet::GetBool(BOOL* value)
{
    if (!value || !node_->Usable("ID3DX11EffectScalarVariable::GetBool")) return E_FAIL;
    *value = Load(node_)[0] != 0 ? TRUE : FALSE;
    return S_OK;
}

HRESULT VectorFacet::SetFloatVector(const float* data)
{
    if (!data || !node_->Usable("ID3DX11EffectVectorVariable::SetFloatVector")) return E_FAIL;
    // Four values are passed on whatever the vector's size, so the caller's array must hold four.
    node_->Owner()->StoreFloats(node_->Info(), data, 4);
    return S_OK;
}

HRESULT VectorFacet::GetFloatVector(float* data)
{
    if (!data || !node_->Usable("ID3DX11EffectVectorVariable::GetFloatVector")) return E_FAIL;
    std::vector<double> values = Load(node_);
    // The output always gets four components: a float3 holding 1, 2, 3 reads as 1, 2, 3, 0, and
    // values after the fourth are dropped.
    for (std::size_t i = 0; i < 4; ++i) data[i] = i < values.size() ? static_cast<float>(values[i]) : 0.0f;
    return S_OK;
}

HRESULT VectorFacet::SetIntVector(const int* data)
{
    if (!data || !node_->Usable("ID3DX11EffectVectorVariable::SetIntVector")) return E_FAIL;
    node_->Owner()->StoreInts(node_->Info(), data, 4);
    return S_OK;
}

HRESULT VectorFacet::GetIntVector(int* data)
{
    if (!data || !node_->Usable("ID3DX11EffectVectorVariable::GetIntVector")) return E_FAIL;
    std::vector<double> values = Load(node_);
    for (std::size_t i = 0; i < 4; ++i) data[i] = i < values.size() ? static_cast<int>(values[i]) : 0;
    return S_OK;
}

HRESULT MatrixFacet::SetMatrix(const float* data)
{
    if (!data || !node_->Usable("ID3DX11EffectMatrixVariable::SetMatrix")) return E_FAIL;
    node_->Owner()->StoreMatrix(node_->Info(), data);
    return S_OK;
}

HRESULT MatrixFacet::GetMatrix(float* data)
{
    if (!data || !node_->Usable("ID3DX11EffectMatrixVariable::GetMatrix")) return E_FAIL;
    // For an array, the first element supplies the row and column counts, and the loops below copy
    // only that many values.
    const HalvaneFX::VariableInfo& info = node_->Info().IsArray() ? node_->Info().children.front() : node_->Info();
    std::vector<double> values = Load(node_);
    // Starts from the identity, so a 3x3 matrix comes back as a 4x4 one with 0, 0, 0, 1 in its
    // last row and column.
    for (unsigned i = 0; i < 16; ++i) data[i] = (i / 4 == i % 4) ? 1.0f : 0.0f;
    // The source is packed by the matrix's own width, the output by four: in a 4x3 matrix, row 2
    // column 1 moves from index 7 to index 9.
    for (unsigned row = 0; row < info.type.rows; ++row)
        for (unsigned col = 0; col < info.type.cols; ++col)
            data[row * 4 + col] = static_cast<float>(values[row * info.type.cols + col]);
    return S_OK;
}

HRESULT ResourceFacet::SetResource(ID3D11ShaderResourceView* view)
{
    if (!node_->Usable("ID3DX11EffectShaderResourceVariable::SetResource")) return E_FAIL;
    return node_->Owner()->StoreView(node_->Info(), view);
}

HRESULT ResourceFacet::GetResource(ID3D11ShaderResourceView** view)
{
    if (!view || !node_->Usable("ID3DX11EffectShaderResourceVariable::GetResource")) return E_FAIL;
    *view = node_->Owner()->View(node_->Info());
    // The caller gets its own reference and must release it. With no view bound the call still
    // succeeds and returns null.
    if (*view) (*view)->AddRef();
    return S_OK;
}

} // namespace D3D11Headless
