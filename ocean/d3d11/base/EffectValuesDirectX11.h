#pragma once
// The ocean library's doubles as effect variables take them: matrices as
// sixteen floats in the same row-major order (never transposed), a 3x3 basis
// as the upper-left corner of a 4x4 identity, a point as (x, y, z, 1) and a
// pair of numbers as (a, b, 0, 1). The setters fail (E_FAIL) for a null or
// invalid variable.
#include <HalvaneD3D11/d3dx11effect.h>

#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>
#include <Marova/Vector4.h>

#include "base/ParameterPair.h"

#include <array>

namespace Marova {

using FloatMatrix = std::array<float, 16>;

FloatMatrix ToFloatMatrix(const Matrix4& matrix);
FloatMatrix BasisToFloatMatrix(const Matrix3& basis);

inline bool IsValid(ID3DX11EffectVariable* variable) { return variable && variable->IsValid(); }

HRESULT SetMatrix(ID3DX11EffectMatrixVariable* variable, const Matrix4& matrix);
HRESULT SetBasis(ID3DX11EffectMatrixVariable* variable, const Matrix3& basis);
HRESULT SetPoint(ID3DX11EffectVectorVariable* variable, const Vector3& point);
HRESULT SetPair(ID3DX11EffectVectorVariable* variable, double a, double b);
HRESULT SetPair(ID3DX11EffectVectorVariable* variable, const ParameterPair& pair);
HRESULT SetVector(ID3DX11EffectVectorVariable* variable, float x, float y, float z, float w);
HRESULT SetVector(ID3DX11EffectVectorVariable* variable, const Vector4& vector);
HRESULT SetFloat(ID3DX11EffectScalarVariable* variable, double value);
HRESULT SetInt(ID3DX11EffectScalarVariable* variable, int value);
HRESULT SetBool(ID3DX11EffectScalarVariable* variable, bool value);
HRESULT SetResource(ID3DX11EffectShaderResourceVariable* variable, ID3D11ShaderResourceView* view);

} // namespace Marova
