/*
 * Handles 4x4 matrices of doubles for column vectors, stored as elem[row][column], so a
 * translation sits in the last column. Multiply and Inverse return a new matrix, while Transpose
 * changes this one. MultiplyVector3 builds on MultiplyVector4 and adds the division by w.
 */
#include <Welkara/Matrix4.h>

#include <HalvaneCommon/VectorMath.h>

#include <cstring>

namespace Welkara {

namespace VM = HalvaneCommon::VectorMath;

namespace {
// Determinants of at most this magnitude count as singular.
constexpr double kSingularDeterminant = 1e-6;
} // namespace

Matrix4::Matrix4()
{
    VM::SetIdentity(elem);
}

Matrix4::Matrix4(double e00, double e01, double e02, double e03,
                 double e10, double e11, double e12, double e13,
                 double e20, double e21, double e22, double e23,
                 double e30, double e31, double e32, double e33)
    : elem{{e00, e01, e02, e03}, {e10, e11, e12, e13}, {e20, e21, e22, e23}, {e30, e31, e32, e33}}
{
}

Matrix4::Matrix4(const double* rowMajor)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) elem[i][j] = rowMajor[i * 4 + j];
}

Matrix4::Matrix4(const Matrix3& m)
{
    // The loop below writes only the 3x3 part; the identity supplies a last row and column without
    // translation.
    VM::SetIdentity(elem);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) elem[i][j] = m.elem[i][j];
}

Matrix4 Matrix4::Multiply(const Matrix4& rhs) const
{
    Matrix4 result;
    VM::Multiply(elem, rhs.elem, result.elem);
    return result;
}

Vector3 Matrix4::MultiplyVector3(const Vector3& v) const
{
    // w = 1 makes the translation apply. With a last row of 0, 0, 0, 1 the result's w is 1 and the
    // division changes nothing; with a projection the caller must keep r.w from being zero.
    const Vector4 r = MultiplyVector4(Vector4(v, 1.0));
    return Vector3(r.x / r.w, r.y / r.w, r.z / r.w);
}

Vector4 Matrix4::MultiplyVector4(const Vector4& v) const
{
    const double in[4] = {v.x, v.y, v.z, v.w};
    double out[4];
    VM::MultiplyColumn(elem, in, out);
    return Vector4(out[0], out[1], out[2], out[3]);
}

Vector4 Matrix4::GetRow(int row) const
{
    return Vector4(elem[row][0], elem[row][1], elem[row][2], elem[row][3]);
}

Matrix3 Matrix4::GetMatrix3() const
{
    return Matrix3(elem[0][0], elem[0][1], elem[0][2],
                   elem[1][0], elem[1][1], elem[1][2],
                   elem[2][0], elem[2][1], elem[2][2]);
}

void Matrix4::Transpose()
{
    // Source and destination are the same array, so the helper has to work in place.
    VM::Transpose(elem, elem);
}

Matrix4 Matrix4::Inverse() const
{
    Matrix4 result;
    // The limit is absolute, so a small scale can reach it: a diagonal of 0.005, 0.005, 0.005, 1
    // has a determinant of 1.25e-7.
    VM::Inverse4(elem, result.elem, kSingularDeterminant);
    return result;
}

void Matrix4::ToFloats(float out[16]) const
{
    VM::ToFloatArray(elem, out);
}

bool Matrix4::IsEqual(const Matrix4& other) const
{
    // A byte comparison, so a matrix holding -0.0 is not equal to one holding 0.0.
    return std::memcmp(elem, other.elem, sizeof elem) == 0;
}

} // namespace Welkara
