#pragma once
// The inverse of DegreesToRadians, with the same nine-digit Pi so that a
// round trip through both returns the angle unchanged.
#include <Welkara/Extension/MathFunctions.h>

namespace Welkara {

inline double RadiansToDegrees(double radians) { return 180.0 / Pi() * radians; }

} // namespace Welkara
