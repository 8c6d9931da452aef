#pragma once
// 3x3 doubles of the ocean library, stored row after row (elem[row][column]).
// A default-built matrix is the identity.
#include <Marova/Vector3.h>

namespace Marova {

class Matrix3 {
public:
    double elem[3][3];

    Matrix3() { HalvaneCommon::VectorMath::SetIdentity(elem); }
    Matrix3(double e00, double e01, double e02,
            double e10, double e11, double e12,
            double e20, double e21, double e22)
        : elem{{e00, e01, e02}, {e10, e11, e12}, {e20, e21, e22}} {}

    // Column-vector product M * v: result[i] = sum over j of M[i][j] * v[j].
    Vector3 MultiplyVector(const Vector3& v) const
    {
        const double in[3] = {v.x, v.y, v.z};
        double out[3];
        HalvaneCommon::VectorMath::MultiplyColumn(elem, in, out);
        return Vector3(out[0], out[1], out[2]);
    }

    Matrix3 Transpose() const
    {
        Matrix3 result;
        HalvaneCommon::VectorMath::Transpose(elem, result.elem);
        return result;
    }
};

inline Vector3 Vector3::MultiplyMatrix(const Matrix3& m) const
{
    const double in[3] = {x, y, z};
    double out[3];
    HalvaneCommon::VectorMath::MultiplyRow(in, m.elem, out);
    return Vector3(out[0], out[1], out[2]);
}

} // namespace Marova
