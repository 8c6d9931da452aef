#pragma once
// Four doubles of the ocean library; also a plane (x, y, z, w) = (a, b, c, d)
// with a x + b y + c z + d = 0.
#include <Marova/Vector3.h>

namespace Marova {

class Matrix4;

class Vector4 {
public:
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;

    constexpr Vector4() = default;
    constexpr Vector4(double px, double py, double pz, double pw) : x(px), y(py), z(pz), w(pw) {}
    constexpr Vector4(const Vector3& v, double pw) : x(v.x), y(v.y), z(v.z), w(pw) {}

    // Divides w by the normal's length, then normalises the normal; returns
    // that length. A plane with a zero normal is left unchanged.
    double NormalizePlane()
    {
        return HalvaneCommon::VectorMath::NormalizePlane(x, y, z, w);
    }

    // Row-vector product v * M: result[j] = sum over i of v[i] * M[i][j].
    Vector4 MultiplyMatrix(const Matrix4& m) const;

    Vector3 XYZ() const { return Vector3(x, y, z); }
    double Dot(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
};

} // namespace Marova
