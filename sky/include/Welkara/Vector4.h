#pragma once
// Four doubles of the sky library; also a plane a x + b y + c z + d = 0 held
// as (x, y, z, w) = (a, b, c, d).
#include <Welkara/Vector3.h>

namespace Welkara {

class Vector4 {
public:
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;

    Vector4() = default;
    Vector4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4(const Vector3& v, double w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    double Dot(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    // As a plane: w is divided by the normal's length, then the normal is
    // normalised. A zero normal stays as it is (w is divided all the same);
    // callers pass planes with a non-zero normal.
    void NormalizePlane();

    // As a plane: a x + b y + c z + d for the point, the signed distance when
    // the plane is normalised (positive on the side the normal points to).
    double PlaneDistance(const Vector3& p) const { return x * p.x + y * p.y + z * p.z + w; }

    Vector3 XYZ() const { return Vector3(x, y, z); }

    Vector4 operator+(const Vector4& v) const { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector4 operator-(const Vector4& v) const { return Vector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vector4 operator*(double s) const { return Vector4(x * s, y * s, z * s, w * s); }

    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4& v) const { return !(*this == v); }
};

} // namespace Welkara
