/*
 * Works out how much fog and haze weaken a billboard at a given distance, and which colour it is
 * drawn in.
 */
#include <Welkara/Extension/BillboardRenderingParameters.h>

#include <Welkara/Camera.h>
#include <Welkara/Vector3.h>

#include <cmath>

namespace Welkara {

Color* BillboardRenderingParameters::GetFogColor(Color* out) const
{
    *out = fogColor_;
    return out;
}

// Falls from 1 at the eye with the squared distance: density 0.001 at 500 units gives 0.75, and
// past 1 / fogDensity_ the result is negative.
double BillboardRenderingParameters::GetFogFactor(const Vector3& point, Camera* camera) const
{
    const Vector3& eye = camera->GetPosition();
    const double dx = point.x - eye.x, dy = point.y - eye.y, dz = point.z - eye.z;
    return 1.0 - fogDensity_ * fogDensity_ * (dx * dx + dy * dy + dz * dz);
}

double BillboardRenderingParameters::GetHazeKept(double distance, double rise) const
{
    // The haze's mean density over the rise, as a share of the eye's.
    const double x = rise > 0.0 && hazeScaleHeight_ > 0.0 ? rise / hazeScaleHeight_ : 0.0;
    // A rise of one scale height (x = 1) gives about 0.632; below the cutoff the limit 1 stands in
    // for 0 / 0.
    const double thinning = x > 1e-6 ? -std::expm1(-x) / x : 1.0;
    return std::exp(-hazeDensity_ * distance * thinning);
}

void BillboardRenderingParameters::SetColorOverride(bool on, const Color& colour)
{
    colorOverrideOn_ = on;
    colorOverride_ = colour;
}

// Writes the stored colour even when the override is off, so the return value decides whether it
// applies.
bool BillboardRenderingParameters::GetColorOverride(Color* out) const
{
    *out = colorOverride_;
    return colorOverrideOn_;
}

Color BillboardRenderingParameters::GetDefaultBillboardColor() const
{
    return colorOverrideOn_ ? colorOverride_ : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

} // namespace Welkara
