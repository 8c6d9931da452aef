#pragma once
// Three doubles of the ocean library.
#include <HalvaneCommon/VectorMath.h>

namespace Marova {

class Matrix3;

class Vector3 {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    constexpr Vector3() = default;
    constexpr Vector3(double px, double py, double pz) : x(px), y(py), z(pz) {}

    // Makes the vector unit length and returns its former length; a zero
    // vector stays unchanged and 0 is returned.
    double Normalize() { return HalvaneCommon::VectorMath::Normalize3(x, y, z); }

    double Length() const { return HalvaneCommon::VectorMath::Length3(x, y, z); }
    double SquaredLength() const { return x * x + y * y + z * z; }
    double Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 Cross(const Vector3& v) const
    {
        return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    // Row-vector product v * M: result[j] = sum over i of v[i] * M[i][j].
    Vector3 MultiplyMatrix(const Matrix3& m) const;

    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(double s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(double s) const { return Vector3(x / s, y / s, z / s); }
    Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
};

inline Vector3 operator*(double s, const Vector3& v) { return v * s; }

} // namespace Marova
