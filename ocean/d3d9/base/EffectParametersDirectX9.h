#pragma once
// One batch of effect-parameter writes: positions, directions and colours go
// as (x, y, z, 1), a pair as (first, second, 0, 1), matrices as row-major
// floats, a Matrix3 in the corner of an identity. Writes to null handles (parameters the effect lacks) are
// skipped; the results are combined with bitwise OR, so one failed write
// fails the batch.
#include <HalvaneD3D9/d3dx9effect.h>

#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>
#include <Marova/Vector4.h>

#include "base/ParameterPair.h"

namespace Marova {

// The parameter's handle, null when the effect (or the effect itself) has none.
D3DXHANDLE LookUpDX9(ID3DXEffect* effect, const char* name, D3DXHANDLE parent = nullptr);

class ParameterBatchDX9 {
public:
    explicit ParameterBatchDX9(ID3DXEffect* effect) : effect_(effect) {}

    void Float(D3DXHANDLE handle, double value);
    void Int(D3DXHANDLE handle, int value);
    void Bool(D3DXHANDLE handle, bool value);
    void Vector(D3DXHANDLE handle, const Vector3& value);
    void Vector(D3DXHANDLE handle, float x, float y, float z, float w);
    void Vector(D3DXHANDLE handle, const Vector4& value);
    void Pair(D3DXHANDLE handle, const ParameterPair& value);
    void Matrix(D3DXHANDLE handle, const Matrix4& value);
    void Matrix(D3DXHANDLE handle, const Matrix3& value);
    void Texture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture);

    bool Failed() const { return FAILED(result_); }
    // Logs the message when a write failed; true when none did.
    bool Finish(const char* failureMessage) const;

private:
    void Add(HRESULT result) { result_ |= result; }

    ID3DXEffect* effect_;
    HRESULT result_ = S_OK;
};

// Writes the values of a parameter list (grid/GridParameterList.inc,
// decals/DecalParameterList.inc) through a batch: a member for each kind of
// value, by slot of the effect's handles.
struct ParameterWriterDX9 {
    ParameterBatchDX9& batch;
    const D3DXHANDLE* handles;

    void Scalar(int slot, double value) const { batch.Float(handles[slot], value); }
    void Flag(int slot, bool value) const { batch.Bool(handles[slot], value); }
    void Point(int slot, const Vector3& value) const { batch.Vector(handles[slot], value); }
    void Position(int slot, const Vector3& value) const { batch.Vector(handles[slot], value); }
    void Pair(int slot, const ParameterPair& value) const { batch.Pair(handles[slot], value); }
    void Quad(int slot, const Vector4& value) const { batch.Vector(handles[slot], value); }
    void Basis(int slot, const Matrix3& value) const { batch.Matrix(handles[slot], value); }
    void Matrix(int slot, const Matrix4& value) const { batch.Matrix(handles[slot], value); }
};

} // namespace Marova
