#pragma once
// The effect range of rain, snow and sleet: the shell around the camera,
// between a near clip and a volume radius, that their particles fill.
#include <Welkara/UnitScale.h>

namespace Welkara {

// The widest shell (world units): far wider than the 8 to 10 m of the
// configured defaults, and within what an offset in single precision holds
// to the millimetre.
constexpr double kMaxPrecipitationRadius = 100000.0 * UnitScale;

// A shell the particles can fill: 0 < nearClip < volumeRadius <= the widest.
bool IsEffectRange(double nearClip, double volumeRadius);

// What a precipitation setting may hold: such a shell, or no range at all
// (either distance 0 or below: the host's -1); never NaN or an infinity.
bool IsEffectRangeSetting(double nearClip, double volumeRadius);

} // namespace Welkara
