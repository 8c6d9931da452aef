#pragma once
// Sky light in a direction: the Perez distribution scaled by the zenith values
// of the sun and the moon, the Hosek-Wilkie radiance by day (blended with the
// Perez values through twilight), the overcast distribution, and the display
// colours built on them. The sky keeps one and feeds it its light state.
#include "HosekWilkieModel.h"
#include "PreethamModel.h"

#include <Welkara/Color.h>
#include <Welkara/Extension/SkyModel.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class Camera;
class ToneMapper;

class SkyColorModel {
public:
    // Light of one body (sun or moon) as seen from the ground.
    struct BodyLight {
        Vector3 direction{0.0, 1.0, 0.0}; // horizon coordinates, need not be normalised
        double zenithX = 0.0, zenithY = 0.0, zenithLuminance = 0.0;
        // Perez functions of x, y and Y at the zenith for this body's zenith angle.
        double normX = 0.0, normY = 0.0, normLuminance = 0.0;
    };

    // Fog or haze laid over the colour of a direction.
    struct Haze {
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        double density = 0.0;
        double distance = 1e20;
    };

    PreethamModel& GetPreetham() { return preetham; }
    const PreethamModel& GetPreetham() const { return preetham; }
    HosekWilkieModel& GetHosekWilkie() { return hosekWilkie; }
    const HosekWilkieModel& GetHosekWilkie() const { return hosekWilkie; }

    void SetSkyModel(SkyModel model) { skyModel = model; }
    SkyModel GetSkyModel() const { return skyModel; }

    // Without light directions (no ephemeris) every direction is black.
    void SetLightDirections(const Vector3& sunHorizon, const Vector3& moonHorizon);
    void ClearLightDirections() { hasLightDirections = false; }
    bool HasLightDirections() const { return hasLightDirections; }

    void SetSunZenithValues(double x, double y, double luminance);
    void SetMoonZenithValues(double x, double y, double luminance);
    // Perez normalisers for the bodies' zenith angles (radians), from the
    // current coefficients.
    void ComputeNormalizers(double sunZenithAngle, double moonZenithAngle);
    const BodyLight& GetSun() const { return sun; }
    const BodyLight& GetMoon() const { return moon; }

    // 0 in daylight, 1 once the sun is below the horizon.
    void SetTwilightBlend(double blend) { twilightBlend = blend; }
    double GetTwilightBlend() const { return twilightBlend; }
    // In daylight (no twilight blend) with the moon's zenith luminance at
    // most kNegligibleMoonlight of the sun's: the moon's share of any
    // direction's colour lies far below a display level, so the sun's light
    // alone draws the sky.
    bool SunlightAlone() const
    {
        return twilightBlend == 0.0 && !(moon.zenithLuminance > kNegligibleMoonlight * sun.zenithLuminance);
    }
    static constexpr double kNegligibleMoonlight = 1e-5;
    void SetAltitudeFactor(double factor) { altitudeFactor = factor; }
    double GetAltitudeFactor() const { return altitudeFactor; }
    void SetOvercast(bool on, double amount) { overcast = on; overcastAmount = amount; }

    // Set when the simple sky shader draws with its Preetham program: colours
    // then come from the brighter body alone instead of the sum of both.
    void SetSingleBodyColors(bool value) { singleBodyColors = value; }

    // Exponents of the display clamp per model, 0.45 until set.
    void SetInverseGammas(double preethamInverse, double hosekInverse);
    double GetInverseGamma() const;

    // Chromaticity and luminance of the sky light from the sun resp. the moon
    // in a direction (need not be normalised); zenithOffset (radians) is added
    // to the direction's zenith angle. The moon always uses the Perez values.
    void GetSunSkyXyY(const Vector3& direction, double zenithOffset, double* x, double* y, double* Y) const;
    void GetMoonSkyXyY(const Vector3& direction, double zenithOffset, double* x, double* y, double* Y) const;

    // XYZ of the sky in a direction (luminance times 1000): the sum of sun and
    // moon, or with single-body colours (and addBoth false) the brighter one.
    Vector3 SkyXYZ(const Vector3& direction, double zenithOffset, bool addBoth = false) const;

    // The lowest elevation (its sine) the colour queries read the sky at.
    // Within a hundredth of the horizon the model whitens toward its limit
    // at the horizon faster than a view's rows can follow, to a white far
    // brighter than the sky around the hills and clouds that stand there.
    static constexpr double kLowestSine = 0.01;

    // Tone-mapped, display-clamped sRGB colour of a direction, with haze. A
    // direction lower than kLowestSine is evaluated as if its y were that.
    Color SkyColorAt(const Vector3& direction, double zenithOffset, const ToneMapper& toneMapper,
                     const Haze& haze) const;

    // Mean colour of `samples` directions spread over fovRadians around an
    // azimuth (degrees from north), at an elevation (degrees) measured from
    // the horizon lowered by horizonAngle (radians), read no lower than
    // kLowestSine: the colour the host fogs its far scenery to. Fewer than
    // two samples evaluate the first direction only.
    Color GetAverageHorizonColor(double azimuthDegrees, double elevationDegrees, double fovRadians,
                                 int samples, double horizonAngle, const ToneMapper& toneMapper) const;

    // Azimuth in degrees the camera looks toward, for the horizon colour.
    static double HorizonAzimuthDegrees(const Camera& camera);

private:
    void PerezXyY(const BodyLight& body, double theta, double gamma, double* x, double* y, double* Y) const;
    void ApplyOvercast(double zenithLuminance, double theta, double* x, double* y, double* Y) const;
    Color ToDisplayColor(Vector3 xyz, const ToneMapper& toneMapper) const;

    PreethamModel preetham;
    HosekWilkieModel hosekWilkie;
    SkyModel skyModel = HosekWilkie;
    bool hasLightDirections = false;
    BodyLight sun;
    BodyLight moon;
    double twilightBlend = 0.0;
    double altitudeFactor = 1.0;
    bool overcast = false;
    double overcastAmount = 0.0;
    bool singleBodyColors = false;
    double inverseGammaPreetham = 0.45;
    double inverseGammaHosek = 0.45;
};

} // namespace Welkara
