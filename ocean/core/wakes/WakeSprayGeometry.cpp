/*
 * Derives two spray directions, one by cross product and one by reflection.
 */
#include "WakeSprayGeometry.h"

namespace Marova {

Vector3 SprayCircleSide(const Vector3& up, const Vector3& east, const Vector3& direction)
{
    Vector3 side = up.Cross(direction);
    if (side.x == 0.0 && side.y == 0.0 && side.z == 0.0) side = east.Cross(direction);
    side.Normalize();
    return side;
}

Vector3 SprayThrowDirection(const Vector3& centre, const Vector3& seaPoint, const Vector3& up)
{
    Vector3 v = centre - seaPoint;
    v.Normalize();
    // Keeps the part along a unit up and reverses the rest: with up (0, 0, 1), v (0.6, 0, 0.8)
    // becomes (-0.6, 0, 0.8).
    return up * (2.0 * v.Dot(up)) - v;
}

} // namespace Marova
