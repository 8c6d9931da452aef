#pragma once
// 3x3 doubles of the sky library, stored row after row (elem[row][column]).
// A default-built matrix is the identity.
#include <Welkara/Vector3.h>

namespace Welkara {

class Matrix3 {
public:
    double elem[3][3];

    Matrix3();
    Matrix3(double e00, double e01, double e02,
            double e10, double e11, double e12,
            double e20, double e21, double e22);

    // this * rhs.
    Matrix3 Multiply(const Matrix3& rhs) const;
    Matrix3 operator*(const Matrix3& rhs) const { return Multiply(rhs); }

    // Column-vector product M v.
    Vector3 operator*(const Vector3& v) const;

    Matrix3 Transpose() const;

    // Cofactors over the determinant, without a test of the determinant: the
    // library inverts rotations only (a singular matrix gives non-finite values).
    Matrix3 Inverse() const;

    // True when all nine doubles are bytewise equal.
    bool IsEqual(const Matrix3& other) const;

    // Rotations by an angle in radians about X, Y and Z:
    // [[1,0,0],[0,c,-s],[0,s,c]], [[c,0,s],[0,1,0],[-s,0,c]], [[c,-s,0],[s,c,0],[0,0,1]].
    static Matrix3 FromRx(double angle);
    static Matrix3 FromRy(double angle);
    static Matrix3 FromRz(double angle);
};

} // namespace Welkara
