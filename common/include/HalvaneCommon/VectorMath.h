#pragma once
// Vector and matrix algorithms shared by both rendering libraries. Each library
// keeps its own value types and rules (its epsilon, its treatment of a plane
// with a zero normal) and calls these templates on its components and element
// arrays, so the arithmetic itself exists once.
//
// Matrices are element arrays m[row][column]. Every function that writes an
// output array tolerates the output being one of its inputs.
#include <cmath>
#include <cstddef>

namespace HalvaneCommon {
namespace VectorMath {

template <typename T>
T Length3(T x, T y, T z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// Divides (x, y, z) by its length and returns the length. A vector whose
// squared length is not above zero is left unchanged and 0 is returned.
template <typename T>
T Normalize3(T& x, T& y, T& z)
{
    const T squared = x * x + y * y + z * z;
    if (!(squared > T(0))) return T(0);
    const T length = std::sqrt(squared);
    x /= length;
    y /= length;
    z /= length;
    return length;
}

// What NormalizePlane does with a plane whose normal has zero length.
enum class ZeroNormalRule {
    KeepPlane,       // leave all four values unchanged
    DivideDistance   // still divide d by the (zero) length; the normal stays
};

// Plane a x + b y + c z + d = 0: d is divided by the normal's length first,
// then the normal is normalised. Returns the normal's original length.
template <typename T>
T NormalizePlane(T& a, T& b, T& c, T& d, ZeroNormalRule rule = ZeroNormalRule::KeepPlane)
{
    const T length = Length3(a, b, c);
    if (!(length > T(0)) && rule == ZeroNormalRule::KeepPlane) return length;
    d /= length;
    Normalize3(a, b, c);
    return length;
}

template <typename T, std::size_t N>
void SetIdentity(T (&m)[N][N])
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) m[i][j] = (i == j) ? T(1) : T(0);
}

template <typename T, std::size_t N>
void Copy(const T (&from)[N][N], T (&to)[N][N])
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) to[i][j] = from[i][j];
}

// out = a * b, out[i][j] = sum over k of a[i][k] * b[k][j].
template <typename T, std::size_t N>
void Multiply(const T (&a)[N][N], const T (&b)[N][N], T (&out)[N][N])
{
    T result[N][N];
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) {
            T sum = T(0);
            for (std::size_t k = 0; k < N; ++k) sum += a[i][k] * b[k][j];
            result[i][j] = sum;
        }
    Copy(result, out);
}

// Column-vector product: out[i] = sum over j of m[i][j] * v[j].
template <typename T, std::size_t N>
void MultiplyColumn(const T (&m)[N][N], const T (&v)[N], T (&out)[N])
{
    T result[N];
    for (std::size_t i = 0; i < N; ++i) {
        T sum = T(0);
        for (std::size_t j = 0; j < N; ++j) sum += m[i][j] * v[j];
        result[i] = sum;
    }
    for (std::size_t i = 0; i < N; ++i) out[i] = result[i];
}

// Row-vector product: out[j] = sum over i of v[i] * m[i][j].
template <typename T, std::size_t N>
void MultiplyRow(const T (&v)[N], const T (&m)[N][N], T (&out)[N])
{
    T result[N];
    for (std::size_t j = 0; j < N; ++j) {
        T sum = T(0);
        for (std::size_t i = 0; i < N; ++i) sum += v[i] * m[i][j];
        result[j] = sum;
    }
    for (std::size_t j = 0; j < N; ++j) out[j] = result[j];
}

template <typename T, std::size_t N>
void Transpose(const T (&m)[N][N], T (&out)[N][N])
{
    T result[N][N];
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) result[j][i] = m[i][j];
    Copy(result, out);
}

// Single-precision copy, row after row (the layout graphics interfaces take).
template <typename T, std::size_t N>
void ToFloatArray(const T (&m)[N][N], float* out)
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) out[i * N + j] = static_cast<float>(m[i][j]);
}

template <typename T>
T Determinant3(const T (&m)[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
         - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
         + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Adjugate over the determinant, with no test of the determinant: callers
// invert rotations. Returns the determinant.
template <typename T>
T Inverse3(const T (&m)[3][3], T (&out)[3][3])
{
    const T det = Determinant3(m);
    const T inv = T(1) / det;
    T r[3][3];
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    Copy(r, out);
    return det;
}

// The 2x2 sub-determinants of the top row pair (s) and bottom row pair (c)
// over the column pairs (0,1) (0,2) (0,3) (1,2) (1,3) (2,3).
template <typename T>
struct Minors4 {
    T s01, s02, s03, s12, s13, s23;
    T c01, c02, c03, c12, c13, c23;

    explicit Minors4(const T (&m)[4][4])
        : s01(m[0][0] * m[1][1] - m[0][1] * m[1][0]),
          s02(m[0][0] * m[1][2] - m[0][2] * m[1][0]),
          s03(m[0][0] * m[1][3] - m[0][3] * m[1][0]),
          s12(m[0][1] * m[1][2] - m[0][2] * m[1][1]),
          s13(m[0][1] * m[1][3] - m[0][3] * m[1][1]),
          s23(m[0][2] * m[1][3] - m[0][3] * m[1][2]),
          c01(m[2][0] * m[3][1] - m[2][1] * m[3][0]),
          c02(m[2][0] * m[3][2] - m[2][2] * m[3][0]),
          c03(m[2][0] * m[3][3] - m[2][3] * m[3][0]),
          c12(m[2][1] * m[3][2] - m[2][2] * m[3][1]),
          c13(m[2][1] * m[3][3] - m[2][3] * m[3][1]),
          c23(m[2][2] * m[3][3] - m[2][3] * m[3][2]) {}

    // Laplace expansion over complementary minors.
    T Determinant() const
    {
        return s01 * c23 - s02 * c13 + s03 * c12 + s12 * c03 - s13 * c02 + s23 * c01;
    }
};

template <typename T>
T Determinant4(const T (&m)[4][4])
{
    return Minors4<T>(m).Determinant();
}

// Cofactor inverse. When |det| is not greater than epsilon (a NaN determinant
// included) the matrix counts as singular: out becomes the identity and the
// result is false.
template <typename T>
bool Inverse4(const T (&m)[4][4], T (&out)[4][4], T epsilon)
{
    const Minors4<T> k(m);
    const T det = k.Determinant();
    if (!(std::fabs(det) > epsilon)) {
        SetIdentity(out);
        return false;
    }
    const T inv = T(1) / det;
    T r[4][4];
    r[0][0] = ( m[1][1] * k.c23 - m[1][2] * k.c13 + m[1][3] * k.c12) * inv;
    r[0][1] = (-m[0][1] * k.c23 + m[0][2] * k.c13 - m[0][3] * k.c12) * inv;
    r[0][2] = ( m[3][1] * k.s23 - m[3][2] * k.s13 + m[3][3] * k.s12) * inv;
    r[0][3] = (-m[2][1] * k.s23 + m[2][2] * k.s13 - m[2][3] * k.s12) * inv;
    r[1][0] = (-m[1][0] * k.c23 + m[1][2] * k.c03 - m[1][3] * k.c02) * inv;
    r[1][1] = ( m[0][0] * k.c23 - m[0][2] * k.c03 + m[0][3] * k.c02) * inv;
    r[1][2] = (-m[3][0] * k.s23 + m[3][2] * k.s03 - m[3][3] * k.s02) * inv;
    r[1][3] = ( m[2][0] * k.s23 - m[2][2] * k.s03 + m[2][3] * k.s02) * inv;
    r[2][0] = ( m[1][0] * k.c13 - m[1][1] * k.c03 + m[1][3] * k.c01) * inv;
    r[2][1] = (-m[0][0] * k.c13 + m[0][1] * k.c03 - m[0][3] * k.c01) * inv;
    r[2][2] = ( m[3][0] * k.s13 - m[3][1] * k.s03 + m[3][3] * k.s01) * inv;
    r[2][3] = (-m[2][0] * k.s13 + m[2][1] * k.s03 - m[2][3] * k.s01) * inv;
    r[3][0] = (-m[1][0] * k.c12 + m[1][1] * k.c02 - m[1][2] * k.c01) * inv;
    r[3][1] = ( m[0][0] * k.c12 - m[0][1] * k.c02 + m[0][2] * k.c01) * inv;
    r[3][2] = (-m[3][0] * k.s12 + m[3][1] * k.s02 - m[3][2] * k.s01) * inv;
    r[3][3] = ( m[2][0] * k.s12 - m[2][1] * k.s02 + m[2][2] * k.s01) * inv;
    Copy(r, out);
    return true;
}

} // namespace VectorMath
} // namespace HalvaneCommon
