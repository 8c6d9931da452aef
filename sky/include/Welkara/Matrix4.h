#pragma once
// 4x4 doubles of the sky library, stored row after row (elem[row][column]).
// Points are column vectors multiplied on the right (M v), so a translation
// sits in column 3. A default-built matrix is the identity. Matrices from a
// host in OpenGL's column-major order are transposed where they enter.
#include <Welkara/Matrix3.h>
#include <Welkara/Vector3.h>
#include <Welkara/Vector4.h>

namespace Welkara {

class Matrix4 {
public:
    double elem[4][4];

    Matrix4();
    Matrix4(double e00, double e01, double e02, double e03,
            double e10, double e11, double e12, double e13,
            double e20, double e21, double e22, double e23,
            double e30, double e31, double e32, double e33);
    // Sixteen values row after row.
    explicit Matrix4(const double* rowMajor);
    // The rotation in the upper 3x3, no translation.
    explicit Matrix4(const Matrix3& m);

    // this * rhs.
    Matrix4 Multiply(const Matrix4& rhs) const;
    Matrix4 operator*(const Matrix4& rhs) const { return Multiply(rhs); }

    // The point (x, y, z, 1) transformed and divided by the resulting w (no
    // test of w: a w of 0 gives non-finite values).
    Vector3 MultiplyVector3(const Vector3& v) const;
    Vector4 MultiplyVector4(const Vector4& v) const;

    Vector4 GetRow(int row) const;
    double GetElement(int row, int col) const { return elem[row][col]; }
    void SetElement(int row, int col, double value) { elem[row][col] = value; }

    // Upper-left 3x3.
    Matrix3 GetMatrix3() const;

    // In place.
    void Transpose();

    // Adjugate over the determinant. A determinant whose magnitude is not
    // above 1e-6 (NaN included) counts as singular and gives the identity.
    Matrix4 Inverse() const;

    // Sixteen floats row after row.
    void ToFloats(float out[16]) const;

    // True when all sixteen doubles are bytewise equal.
    bool IsEqual(const Matrix4& other) const;
};

} // namespace Welkara
