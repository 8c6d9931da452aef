#pragma once
// Camera matrices for tests, in the ocean library's row-vector convention
// (a point p maps to p * M), row after row.
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>

namespace MarovaTest {

// The view of an eye at `eye` looking along `forward` with `up` as the
// screen's up direction (both need not be unit length or orthogonal).
Marova::Matrix4 LookAlong(const Marova::Vector3& eye, const Marova::Vector3& forward, const Marova::Vector3& up);

// OpenGL-style perspective: depth -1 at the near plane, 1 at the far plane.
Marova::Matrix4 Perspective(double verticalFovRadians, double aspect, double zNear, double zFar);

// Reversed depth: 1 at the near plane, 0 at the far plane.
Marova::Matrix4 ReversedPerspective(double verticalFovRadians, double aspect, double zNear, double zFar);

} // namespace MarovaTest
