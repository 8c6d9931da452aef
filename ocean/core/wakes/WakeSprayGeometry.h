#pragma once
// Geometry shared by the sources that throw spray around a point of impact
// (rotor washes, impacts).
#include <Marova/Vector3.h>

namespace Marova {

// A unit vector across the direction: up x direction, or east x direction
// when the direction is parallel to up.
Vector3 SprayCircleSide(const Vector3& up, const Vector3& east, const Vector3& direction);

// The direction from the sea point back towards the centre, mirrored about up
// so that spray flies outwards and upwards.
Vector3 SprayThrowDirection(const Vector3& centre, const Vector3& seaPoint, const Vector3& up);

} // namespace Marova
