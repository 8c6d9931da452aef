#pragma once
// 4x4 doubles of the ocean library, stored row after row (elem[row][column]).
// A default-built matrix is the identity; matrices compare as raw bytes.
#include <Marova/Vector4.h>

#include <cstring>

namespace Marova {

class Matrix4 {
public:
    double elem[4][4];

    Matrix4() { HalvaneCommon::VectorMath::SetIdentity(elem); }
    Matrix4(double e00, double e01, double e02, double e03,
            double e10, double e11, double e12, double e13,
            double e20, double e21, double e22, double e23,
            double e30, double e31, double e32, double e33)
        : elem{{e00, e01, e02, e03}, {e10, e11, e12, e13},
               {e20, e21, e22, e23}, {e30, e31, e32, e33}} {}

    // this * b: result[i][j] = sum over k of this[i][k] * b[k][j].
    Matrix4 Multiply(const Matrix4& b) const
    {
        Matrix4 result;
        HalvaneCommon::VectorMath::Multiply(elem, b.elem, result.elem);
        return result;
    }

    Matrix4 Transpose() const
    {
        Matrix4 result;
        HalvaneCommon::VectorMath::Transpose(elem, result.elem);
        return result;
    }

    // Single precision, row after row (the layout the graphics interfaces take).
    void ToFloatArray(float out[16]) const { HalvaneCommon::VectorMath::ToFloatArray(elem, out); }

    // Writes the inverse into out. When |determinant| is not above epsilon the
    // matrix counts as singular: out becomes the identity and false is returned.
    bool Inverse(Matrix4& out, double epsilon) const
    {
        return HalvaneCommon::VectorMath::Inverse4(elem, out.elem, epsilon);
    }

    bool operator==(const Matrix4& m) const { return std::memcmp(elem, m.elem, sizeof(elem)) == 0; }
    bool operator!=(const Matrix4& m) const { return !(*this == m); }
};

inline Vector4 Vector4::MultiplyMatrix(const Matrix4& m) const
{
    const double in[4] = {x, y, z, w};
    double out[4];
    HalvaneCommon::VectorMath::MultiplyRow(in, m.elem, out);
    return Vector4(out[0], out[1], out[2], out[3]);
}

} // namespace Marova
