#include "AxisRotation.h"

#include <cmath>

namespace Marova {

Matrix3 RotationAboutAxis(const Vector3& u, double angle)
{
    if (angle == 0.0) return Matrix3();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double k = 1.0 - c;
    return Matrix3(c + k * u.x * u.x, k * u.x * u.y - s * u.z, k * u.x * u.z + s * u.y,
                   k * u.y * u.x + s * u.z, c + k * u.y * u.y, k * u.y * u.z - s * u.x,
                   k * u.z * u.x - s * u.y, k * u.z * u.y + s * u.x, c + k * u.z * u.z);
}

} // namespace Marova
