#pragma once
// The variables of one effect that a renderer object writes, looked up by
// name once, right after the effect is made, and never again. A name the
// effect lacks (or a slot not looked up) holds null or the effect's invalid
// variable, whose IsValid is false and whose setters fail.
#include "EffectValuesDirectX11.h"

#include <array>
#include <cstddef>

namespace Marova {

enum class VariableKind { Scalar, Vector, Matrix, Resource };

struct EffectVariableSpec {
    const char* name;
    VariableKind kind;
};

template <std::size_t N>
class EffectHandlesDX11 {
public:
    EffectHandlesDX11() { Clear(); }

    void Clear() { variables_.fill(nullptr); }

    void Lookup(ID3DX11Effect* effect, std::size_t slot, const char* name)
    {
        variables_[slot] = effect ? effect->GetVariableByName(name) : nullptr;
    }

    // Every slot, by the name of its spec (specs[slot]).
    void LookupAll(ID3DX11Effect* effect, const EffectVariableSpec* specs)
    {
        for (std::size_t slot = 0; slot < N; ++slot) Lookup(effect, slot, specs[slot].name);
    }

    // Whether every slot of the list names a variable of the effect.
    template <typename... Slots>
    bool HasAll(Slots... slots) const
    {
        return (Has(static_cast<std::size_t>(slots)) && ...);
    }

    // Whether the slot names a variable of the effect.
    bool Has(std::size_t slot) const { return IsValid(variables_[slot]); }

    ID3DX11EffectVariable* Variable(std::size_t slot) const { return variables_[slot]; }
    ID3DX11EffectScalarVariable* Scalar(std::size_t slot) const { return Typed(slot, &ID3DX11EffectVariable::AsScalar); }
    ID3DX11EffectVectorVariable* Vector(std::size_t slot) const { return Typed(slot, &ID3DX11EffectVariable::AsVector); }
    ID3DX11EffectMatrixVariable* Matrix(std::size_t slot) const { return Typed(slot, &ID3DX11EffectVariable::AsMatrix); }
    ID3DX11EffectShaderResourceVariable* Resource(std::size_t slot) const
    {
        return Typed(slot, &ID3DX11EffectVariable::AsShaderResource);
    }

private:
    template <typename Facet>
    Facet* Typed(std::size_t slot, Facet* (ID3DX11EffectVariable::*as)()) const
    {
        ID3DX11EffectVariable* variable = variables_[slot];
        return variable ? (variable->*as)() : nullptr;
    }

    std::array<ID3DX11EffectVariable*, N> variables_;
};

} // namespace Marova
