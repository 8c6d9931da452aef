/*
 * Checks whether a near clip and a volume radius form a usable shell, or at least an acceptable
 * setting.
 */
#include "EffectRange.h"

#include <cmath>

namespace Welkara {

bool IsEffectRange(double nearClip, double volumeRadius)
{
    return nearClip > 0.0 && nearClip < volumeRadius && volumeRadius <= kMaxPrecipitationRadius;
}

bool IsEffectRangeSetting(double nearClip, double volumeRadius)
{
    // Needed before the negated test below, which a NaN would otherwise pass as "no range".
    if (!std::isfinite(nearClip) || !std::isfinite(volumeRadius)) return false;
    return !(nearClip > 0.0 && volumeRadius > 0.0) || IsEffectRange(nearClip, volumeRadius);
}

} // namespace Welkara
