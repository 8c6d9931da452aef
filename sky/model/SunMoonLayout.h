#pragma once
// Where and how the sun and moon billboards are drawn: which moon-phase image
// a moon age selects, how much daylight dims the moon, whether the sun has set
// below the drawn horizon, and the orientation that turns the moon's lit side
// toward the sun.
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class SunMoonLayout {
public:
    static constexpr int kMoonPhaseCount = 30;
    // The sun image is 128/71 of the sun's disc; the moon image 1.024 of its disc.
    static constexpr double kSunImageScale = 128.0 / 71.0;
    static constexpr double kMoonImageScale = 1.024;

    // floor(age / 2 pi x 30): 15 at full moon. Outside 0..29 no moon is
    // drawn; such an index (or a NaN age) gives -1.
    static int MoonPhaseIndex(double moonAgeRadians);
    static bool IsDrawablePhase(int index) { return index >= 0 && index < kMoonPhaseCount; }

    // The moon's alpha: daylightDimming with the sun up, 1 once it is 20
    // degrees down, blended in between.
    static double MoonDimming(double sunElevationDegrees, double daylightDimming);

    // True when the sun's image lies wholly below the drawn horizon (the view
    // horizon plus the sky box's own, in radians) and so is skipped.
    static bool IsSunBelowHorizon(double sunElevationDegrees, double sunWidthDegrees, double horizonRadians);

    // Rows (r, u, w v) of the moon billboard: v looks from the moon to the
    // viewer, r points toward the sun while waxing (age up to pi) and away from
    // it while waning, matching the images' lit side; w is -1 for a
    // left-handed camera.
    static Matrix4 MoonBillboardMatrix(const Vector3& moonPosition, const Vector3& sunPosition, double moonAgeRadians,
                                       bool rightHanded);
    // The fixed orientation used instead when "override-moon-billboard-angle" is set.
    static Matrix4 FixedMoonBillboardMatrix(double angleDegrees);
};

} // namespace Welkara
