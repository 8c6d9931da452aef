#pragma once
// Writes the values of a parameter list (grid/GridParameterList.inc,
// decals/DecalParameterList.inc) into one effect's variables: a member for
// each kind of value, by slot; a slot the effect lacks is skipped.
// ParameterKindDX11 gives the variable each kind is written through, for the
// lists' specs.
#include "EffectHandlesDirectX11.h"

#include <cstddef>

namespace Marova {

namespace ParameterKindDX11 {
constexpr VariableKind Scalar = VariableKind::Scalar;
constexpr VariableKind Flag = VariableKind::Scalar;
constexpr VariableKind Point = VariableKind::Vector;
constexpr VariableKind Position = VariableKind::Vector;
constexpr VariableKind Pair = VariableKind::Vector;
constexpr VariableKind Quad = VariableKind::Vector;
constexpr VariableKind Basis = VariableKind::Matrix;
constexpr VariableKind Matrix = VariableKind::Matrix;
constexpr VariableKind Texture = VariableKind::Resource;
} // namespace ParameterKindDX11

template <std::size_t N>
struct EffectWriterDX11 {
    const EffectHandlesDX11<N>& handles;

    void Scalar(std::size_t slot, double value) const
    {
        if (handles.Has(slot)) SetFloat(handles.Scalar(slot), value);
    }
    void Flag(std::size_t slot, bool value) const
    {
        if (handles.Has(slot)) SetBool(handles.Scalar(slot), value);
    }
    void Point(std::size_t slot, const Vector3& value) const
    {
        if (handles.Has(slot)) SetPoint(handles.Vector(slot), value);
    }
    void Position(std::size_t slot, const Vector3& value) const { Point(slot, value); }
    void Pair(std::size_t slot, const ParameterPair& value) const
    {
        if (handles.Has(slot)) SetPair(handles.Vector(slot), value);
    }
    void Quad(std::size_t slot, const Vector4& value) const
    {
        if (handles.Has(slot)) SetVector(handles.Vector(slot), value);
    }
    void Basis(std::size_t slot, const Matrix3& value) const
    {
        if (handles.Has(slot)) SetBasis(handles.Matrix(slot), value);
    }
    void Matrix(std::size_t slot, const Matrix4& value) const
    {
        if (handles.Has(slot)) SetMatrix(handles.Matrix(slot), value);
    }
};

} // namespace Marova
