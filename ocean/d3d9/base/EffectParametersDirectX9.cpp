/*
 * Writes values into a Direct3D 9 effect and gathers the results, so a caller can issue a run of
 * writes and ask once, through Finish, whether they worked. Handles come from LookUpDX9 and must
 * belong to the batch's effect. A null effect yields null handles, which is why the writes test
 * the handle and not the effect.
 */
#include "EffectParametersDirectX9.h"

#include "ResourcesDirectX9.h"

#include "base/LogMessage.h"

namespace Marova {

D3DXHANDLE LookUpDX9(ID3DXEffect* effect, const char* name, D3DXHANDLE parent)
{
    return effect ? effect->GetParameterByName(parent, name) : nullptr;
}

// Effects take single precision, so the double is narrowed here.
void ParameterBatchDX9::Float(D3DXHANDLE handle, double value)
{
    if (handle) Add(effect_->SetFloat(handle, static_cast<float>(value)));
}

void ParameterBatchDX9::Int(D3DXHANDLE handle, int value)
{
    if (handle) Add(effect_->SetInt(handle, value));
}

void ParameterBatchDX9::Bool(D3DXHANDLE handle, bool value)
{
    if (handle) Add(effect_->SetBool(handle, value ? TRUE : FALSE));
}

void ParameterBatchDX9::Vector(D3DXHANDLE handle, const Vector3& value)
{
    if (!handle) return;
    const D3DXVECTOR4 vector = ToD3DXVector(value);
    Add(effect_->SetVector(handle, &vector));
}

void ParameterBatchDX9::Vector(D3DXHANDLE handle, float x, float y, float z, float w)
{
    if (!handle) return;
    const D3DXVECTOR4 vector(x, y, z, w);
    Add(effect_->SetVector(handle, &vector));
}

// Goes through the four-float overload, which does the null check.
void ParameterBatchDX9::Vector(D3DXHANDLE handle, const Vector4& value)
{
    Vector(handle, static_cast<float>(value.x), static_cast<float>(value.y), static_cast<float>(value.z),
           static_cast<float>(value.w));
}

void ParameterBatchDX9::Pair(D3DXHANDLE handle, const ParameterPair& value)
{
    Vector(handle, static_cast<float>(value.first), static_cast<float>(value.second), 0.0f, 1.0f);
}

void ParameterBatchDX9::Matrix(D3DXHANDLE handle, const Matrix4& value)
{
    if (!handle) return;
    const D3DXMATRIX matrix = ToD3DXMatrix(value);
    Add(effect_->SetMatrix(handle, &matrix));
}

void ParameterBatchDX9::Matrix(D3DXHANDLE handle, const Matrix3& value)
{
    if (!handle) return;
    const D3DXMATRIX matrix = ToD3DXMatrix(value);
    Add(effect_->SetMatrix(handle, &matrix));
}

// A null handle is skipped, but a null texture is still passed on, which unbinds the parameter's
// texture.
void ParameterBatchDX9::Texture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture)
{
    if (handle) Add(effect_->SetTexture(handle, texture));
}

// Does not reset the result: once a write has failed, further calls log and return false again.
bool ParameterBatchDX9::Finish(const char* failureMessage) const
{
    if (!Failed()) return true;
    LogMessage(failureMessage);
    return false;
}

} // namespace Marova
