#pragma once
// The rotation by an angle about a unit axis, which turns decals about the
// camera's up vector: cos a I + (1 - cos a) u u^T + sin a [u]x.
#include <Marova/Matrix3.h>
#include <Marova/Vector3.h>

namespace Marova {

// For row vectors (v x R); the identity for an angle of 0.
Matrix3 RotationAboutAxis(const Vector3& axis, double angle);

} // namespace Marova
