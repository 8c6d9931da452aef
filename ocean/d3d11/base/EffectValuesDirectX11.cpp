/*
 * Narrows the library's matrices, points and numbers to floats and hands them to effect variables.
 * Each setter tests its variable with IsValid, either directly or in the four-float SetVector
 * where SetPoint, both SetPair overloads and the Vector4 overload end up. Past that test, the
 * effect call's own HRESULT is returned.
 */
#include "EffectValuesDirectX11.h"

namespace Marova {

FloatMatrix ToFloatMatrix(const Matrix4& matrix)
{
    FloatMatrix floats;
    matrix.ToFloatArray(floats.data());
    return floats;
}

FloatMatrix BasisToFloatMatrix(const Matrix3& basis)
{
    // Starting from the identity leaves the last row and column as 0, 0, 0, 1, so the basis brings
    // no translation. Element (1, 2) of the basis lands at index 1 * 4 + 2 = 6.
    FloatMatrix floats = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            floats[row * 4 + column] = static_cast<float>(basis.elem[row][column]);
    return floats;
}

HRESULT SetMatrix(ID3DX11EffectMatrixVariable* variable, const Matrix4& matrix)
{
    if (!IsValid(variable)) return E_FAIL;
    // The temporary array lives until the end of this statement, so the pointer stays valid for
    // the whole call.
    return variable->SetMatrix(ToFloatMatrix(matrix).data());
}

HRESULT SetBasis(ID3DX11EffectMatrixVariable* variable, const Matrix3& basis)
{
    if (!IsValid(variable)) return E_FAIL;
    return variable->SetMatrix(BasisToFloatMatrix(basis).data());
}

HRESULT SetPoint(ID3DX11EffectVectorVariable* variable, const Vector3& point)
{
    // With 1 as the fourth component, a 4x4 transform of the point applies its translation too.
    return SetVector(variable, static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z),
                     1.0f);
}

HRESULT SetPair(ID3DX11EffectVectorVariable* variable, double a, double b)
{
    return SetVector(variable, static_cast<float>(a), static_cast<float>(b), 0.0f, 1.0f);
}

HRESULT SetPair(ID3DX11EffectVectorVariable* variable, const ParameterPair& pair)
{
    return SetPair(variable, pair.first, pair.second);
}

HRESULT SetVector(ID3DX11EffectVectorVariable* variable, const Vector4& vector)
{
    return SetVector(variable, static_cast<float>(vector.x), static_cast<float>(vector.y), static_cast<float>(vector.z),
                     static_cast<float>(vector.w));
}

HRESULT SetVector(ID3DX11EffectVectorVariable* variable, float x, float y, float z, float w)
{
    if (!IsValid(variable)) return E_FAIL;
    const float values[4] = {x, y, z, w};
    return variable->SetFloatVector(values);
}

HRESULT SetFloat(ID3DX11EffectScalarVariable* variable, double value)
{
    if (!IsValid(variable)) return E_FAIL;
    return variable->SetFloat(static_cast<float>(value));
}

HRESULT SetInt(ID3DX11EffectScalarVariable* variable, int value)
{
    if (!IsValid(variable)) return E_FAIL;
    return variable->SetInt(value);
}

HRESULT SetBool(ID3DX11EffectScalarVariable* variable, bool value)
{
    if (!IsValid(variable)) return E_FAIL;
    return variable->SetBool(value ? TRUE : FALSE);
}

HRESULT SetResource(ID3DX11EffectShaderResourceVariable* variable, ID3D11ShaderResourceView* view)
{
    if (!IsValid(variable)) return E_FAIL;
    // Only the variable is checked; a null view is passed on as it is.
    return variable->SetResource(view);
}

} // namespace Marova
