/*
 * Builds and combines 3x3 matrices of doubles, stored as elem[row][column] and applied to column
 * vectors. The products, transpose and inverse go through the shared VectorMath helpers into a new
 * result, so the operands stay unchanged.
 */
#include <Welkara/Matrix3.h>

#include <HalvaneCommon/VectorMath.h>

#include <cmath>
#include <cstring>

namespace Welkara {

namespace VM = HalvaneCommon::VectorMath;

Matrix3::Matrix3()
{
    VM::SetIdentity(elem);
}

Matrix3::Matrix3(double e00, double e01, double e02,
                 double e10, double e11, double e12,
                 double e20, double e21, double e22)
    : elem{{e00, e01, e02}, {e10, e11, e12}, {e20, e21, e22}}
{
}

Matrix3 Matrix3::Multiply(const Matrix3& rhs) const
{
    Matrix3 result;
    VM::Multiply(elem, rhs.elem, result.elem);
    return result;
}

Vector3 Matrix3::operator*(const Vector3& v) const
{
    const double in[3] = {v.x, v.y, v.z};
    double out[3];
    VM::MultiplyColumn(elem, in, out);
    return Vector3(out[0], out[1], out[2]);
}

Matrix3 Matrix3::Transpose() const
{
    Matrix3 result;
    VM::Transpose(elem, result.elem);
    return result;
}

Matrix3 Matrix3::Inverse() const
{
    Matrix3 result;
    VM::Inverse3(elem, result.elem);
    return result;
}

bool Matrix3::IsEqual(const Matrix3& other) const
{
    // Compares bytes, not values: 0.0 and -0.0 differ, and rounding differences count.
    return std::memcmp(elem, other.elem, sizeof elem) == 0;
}

// Sine and cosine of the negated angle, placed so that the rotations come out
// as documented in the header.
Matrix3 Matrix3::FromRx(double angle)
{
    // Since s is -sin(angle), the middle row is (0, cos, -sin): a quarter turn, Pi / 2 radians,
    // takes the y axis to z.
    const double s = std::sin(-angle), c = std::cos(-angle);
    return Matrix3(1.0, 0.0, 0.0,
                   0.0, c, s,
                   0.0, -s, c);
}

Matrix3 Matrix3::FromRy(double angle)
{
    // Here the first row is (cos, 0, sin), so a quarter turn takes z to x.
    const double s = std::sin(-angle), c = std::cos(-angle);
    return Matrix3(c, 0.0, -s,
                   0.0, 1.0, 0.0,
                   s, 0.0, c);
}

Matrix3 Matrix3::FromRz(double angle)
{
    // The first row is (cos, -sin, 0), so a quarter turn takes x to y.
    const double s = std::sin(-angle), c = std::cos(-angle);
    return Matrix3(c, s, 0.0,
                   -s, c, 0.0,
                   0.0, 0.0, 1.0);
}

} // namespace Welkara
