#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Scalar helpers of the sky library. Its angle conversions use the nine-digit
// Pi below, not the full-precision constant, so results match the rest of
// the sky model.
#include <cmath>

namespace Welkara {

inline double Pi() { return 3.14159265; }
inline double TwoPi() { return 2.0 * Pi(); }
inline float GetEpsilon() { return 1e-6f; }

inline double DegreesToRadians(double degrees) { return Pi() / 180.0 * degrees; }

inline double Abs(double x) { return std::fabs(x); }

// lo when x < lo, hi when x > hi, else x: a NaN x passes through unchanged.
inline double Clamp(double x, double lo, double hi)
{
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

// Hermite step from 0 at edge0 to 1 at edge1.
inline double SmoothStep(double edge0, double edge1, double x)
{
    const double t = Clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

} // namespace Welkara
