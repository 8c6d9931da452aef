/*
 * Stateless arithmetic for placing and dimming the sun and moon billboards. Ages and horizons come
 * in radians, elevations and widths in degrees.
 */
#include "SunMoonLayout.h"

#include <Welkara/Extension/MathFunctions.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

int SunMoonLayout::MoonPhaseIndex(double moonAgeRadians)
{
    // An age that is NaN, or so far out that its index would not fit an int,
    // gives no phase rather than an undefined conversion.
    const double index = std::floor(moonAgeRadians / TwoPi() * kMoonPhaseCount);
    // Ages are not wrapped: pi gives 15, but a full 2 pi gives 30 and so -1.
    return index >= 0.0 && index < kMoonPhaseCount ? static_cast<int>(index) : -1;
}

double SunMoonLayout::MoonDimming(double sunElevationDegrees, double daylightDimming)
{
    if (sunElevationDegrees >= 0.0) return daylightDimming;
    if (sunElevationDegrees <= -20.0) return 1.0;
    // At -5 degrees t is 0.25, so a daylight dimming of 0.4 becomes 0.75 x 0.4 + 0.25 = 0.55.
    const double t = std::min(1.0, sunElevationDegrees / -20.0);
    return (1.0 - t) * daylightDimming + t;
}

bool SunMoonLayout::IsSunBelowHorizon(double sunElevationDegrees, double sunWidthDegrees, double horizonRadians)
{
    // A width of 0.5 gives an image of about 0.9 degrees, so with the horizon at 0 the sun is
    // skipped below -0.9.
    const double imageDegrees = sunWidthDegrees * kSunImageScale;
    return sunElevationDegrees < horizonRadians * 180.0 / Pi() - imageDegrees;
}

Matrix4 SunMoonLayout::MoonBillboardMatrix(const Vector3& moonPosition, const Vector3& sunPosition,
                                           double moonAgeRadians, bool rightHanded)
{
    Vector3 v = -moonPosition;
    v.Normalize();
    Vector3 d = moonPosition - sunPosition;
    d.Normalize();
    // r works out as minus the part of d across the line of sight, so negating d turns r from
    // sunward to away.
    if (moonAgeRadians > Pi()) d = -d;
    Vector3 u = d.Cross(v);
    u.Normalize();
    Vector3 r = u.Cross(v);
    r.Normalize();
    const double w = rightHanded ? 1.0 : -1.0;
    return Matrix4(r.x, u.x, w * v.x, 0.0, r.y, u.y, w * v.y, 0.0, r.z, u.z, w * v.z, 0.0, 0.0, 0.0, 0.0, 1.0);
}

Matrix4 SunMoonLayout::FixedMoonBillboardMatrix(double angleDegrees)
{
    const double a = angleDegrees * Pi() / 180.0;
    Matrix4 m;
    m.SetElement(0, 0, std::cos(a));
    m.SetElement(0, 1, -std::sin(a));
    m.SetElement(1, 0, std::sin(a));
    m.SetElement(1, 1, std::cos(a));
    return m;
}

} // namespace Welkara
