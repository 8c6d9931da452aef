#pragma once
// Local up, east and north directions of a world at a position. Round worlds
// use the normalised position as up (not the ellipsoid's geodetic normal).
#include <Marova/CoordinateSystem.h>
#include <Marova/Vector3.h>

namespace Marova {

// False for an unknown coordinate system; the outputs are then untouched.
bool ComputeLocalBasis(CoordinateSystem system, const Vector3& position,
                       Vector3& up, Vector3& east, Vector3& north);

} // namespace Marova
