// The per-frame light of AnalyticSky: sun and moon light through the
// atmosphere (recomputed only when their inputs change), the sky-model
// coefficients, zenith values, tone-mapper adaptation and ambient colours.
#include "AnalyticSky.h"

#include "ColorConversion.h"
#include "PreethamModel.h"
#include "RadiansToDegrees.h"
#include "core/ConfigValue.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// The argument is a copy, so callers get a unit vector while the ephemeris vector they passed
// keeps its length.
Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

Vector3 Scaled(const Vector3& v, double sx, double sy, double sz)
{
    return Vector3(v.x * sx, v.y * sy, v.z * sz);
}

} // namespace

// Each value is divided by pi and scaled: with the default scale of 0.1, the entry 400 at 0
// degrees becomes about 12.7. Assigning through the index overwrites, so a second fill replaces
// entries instead of adding to them.
void AnalyticSky::FillTwilightTable()
{
    static const struct { int elevation; double value; } kTwilight[] = {
        {5, 2200}, {4, 1800}, {3, 1400}, {2, 1200}, {1, 710}, {0, 400}, {-1, 190}, {-2, 77},
        {-3, 28}, {-4, 9.4}, {-5, 2.9}, {-6, 0.9}, {-7, 0.3}, {-8, 0.11}, {-9, 0.047}, {-10, 0.021},
        {-11, 0.0092}, {-12, 0.0031}, {-13, 0.0022}, {-14, 0.0019}, {-15, 0.0018}, {-16, 0.0018}};
    const double scale = ConfigDouble("twilight-scale", 0.1);
    for (const auto& row : kTwilight) twilightTable[row.elevation] = row.value / Pi() * scale;
}

// Takes whole degrees; ComputeSunLight interpolates between two calls. With 0 past the last row,
// twilight fades out between -16 and -17 degrees.
double AnalyticSky::TwilightLuminance(int elevationDegrees)
{
    // Elevations outside the table have no twilight; looking them up must not
    // grow the table.
    const auto found = twilightTable.find(elevationDegrees);
    return found == twilightTable.end() ? 0.0 : found->second;
}

// The order of the steps matters. Sun and moon light come first because the zenith values derive
// from their scattered parts. The zenith step also sets altitudeFactor, which the colour model,
// the adaptation and the ambient colours then use. The tone mapper gets its adaptation before
// ComputeAmbientColors sends colours through it.
void AnalyticSky::Update(double altitude)
{
    lightChanged = false;
    ComputeSunLight(altitude);
    ComputeMoonLight(altitude);
    // The coefficients take only turbidity and the sun's direction, so the zenith test further
    // down can raise lightChanged without their being computed again.
    if (lightChanged) {
        Vector3 sun;
        GetSunDirection(&sun);
        colorModel.GetPreetham().ComputePerezCoefficients(turbidity);
        colorModel.GetHosekWilkie().ComputeCoefficients(turbidity, sun);
    }
    // Light pollution reaches the sky only through the zenith luminance (and
    // the adaptation that follows it): a visible change there must refresh
    // the sky-box colours like a change of sun or moon light. Drift far below
    // what a display shows (the night term under a noon sky) does not count.
    const double previousZenithLuminance = sunZenithLuminance;
    ComputeZenithValues(altitude);
    // The limit is relative to the larger value: a step from 20 to 20.01 stays under about 0.02
    // and is ignored, while 20 to 20.1 raises the flag. Two zeros count as no change.
    if (std::fabs(sunZenithLuminance - previousZenithLuminance) >
        1e-3 * std::max(sunZenithLuminance, previousZenithLuminance))
        lightChanged = true;
    FeedColorModel();
    colorModel.ComputeNormalizers(sunZenithAngle, moonZenithAngle);
    UpdateToneMapperAdaptation();
    ComputeAmbientColors();
}

// Has to run after ComputeZenithValues, or the colour model would get the previous update's zenith
// values and altitude factor. Without an ephemeris the light directions are cleared rather than
// left at the last ones. A skyModel other than HosekWilkie is passed on as Preetham.
void AnalyticSky::FeedColorModel()
{
    colorModel.SetSkyModel(skyModel == HosekWilkie ? HosekWilkie : Preetham);
    if (ephemeris) colorModel.SetLightDirections(ephemeris->sunHorizon, ephemeris->moonHorizon);
    else colorModel.ClearLightDirections();
    colorModel.SetSunZenithValues(sunZenithX, sunZenithY, sunZenithLuminance);
    colorModel.SetMoonZenithValues(moonZenithX, moonZenithY, moonZenithLuminance);
    colorModel.SetTwilightBlend(twilightBlend);
    colorModel.SetAltitudeFactor(altitudeFactor);
    colorModel.SetOvercast(overcast, overcastAmount);
    colorModel.SetSingleBodyColors(UsesSimplePreethamShader());
    colorModel.SetInverseGammas(inverseGammaPreetham, inverseGammaHosek);
}

// Fills four sun colours, transmitted and scattered, at the observer and on the ground. Above 1
// degree of elevation they come from the atmosphere at the sun's zenith angle; otherwise from the
// atmosphere at a fixed 1 degree, mixed with the twilight table. Overcast shares and configured
// scales are applied last in both cases.
void AnalyticSky::ComputeSunLight(double altitude)
{
    Vector3 direction;
    GetSunDirection(&direction);
    const double s = Normalized(direction).y;
    // Compared exactly. A NaN never equals itself, so a NaN elevation is recomputed on every call.
    // The settings below are read only past this return, so a changed setting takes effect at the
    // next recomputation.
    if (turbidity == lastSunTurbidity && s == lastSunElevationSine && overcast == lastSunOvercast &&
        overcastAmount == lastSunOvercastAmount && altitude == lastSunAltitude)
        return;
    lastSunTurbidity = turbidity;
    lastSunElevationSine = s;
    lastSunOvercast = overcast;
    lastSunOvercastAmount = overcastAmount;
    lastSunAltitude = altitude;
    lightChanged = true;

    const double boostX = ConfigDouble("sunset-X-boost", 0.0);
    const double boostY = ConfigDouble("sunset-Y-boost", 0.0);
    const double boostZ = ConfigDouble("sunset-Z-boost", 0.0);
    int boostExponent = 3;
    Configuration::GetInt("sunset-boost-exponent", boostExponent);
    const double offset = ConfigDouble("solar-altitude-offset", 0.0);

    // The clamp keeps asin defined when rounding leaves s slightly beyond 1. The offset raises the
    // sun, which is why it is added here and subtracted from the zenith angle z.
    const double e = RadiansToDegrees(std::asin(Clamp(s, -1.0, 1.0))) + offset;
    // Rises from 0 at 1 degree to 1 at the horizon: e = 0.25 gives 0.75.
    twilightBlend = e > 1.0 ? 0.0f : e < 0.0 ? 1.0f : static_cast<float>(1.0 - e);
    const double z = std::acos(Clamp(s, -1.0, 1.0)) - DegreesToRadians(offset);

    // Transmitted and scattered XYZ at the observer and on the ground for a
    // zenith angle; the ground shares the observer's values below 1000 m.
    auto evaluate = [&](double zenith, double cosine) {
        Spectrum transmitted, scattered;
        sunSpectrum.ApplyAtmosphericTransmittance(zenith, cosine, turbidity, altitude, &transmitted, &scattered,
                                                  skyModel);
        sunTransmitted = SolarSpectrum::ToXYZ(transmitted);
        sunScattered = SolarSpectrum::ToXYZ(scattered);
        if (altitude < 1000.0) {
            sunTransmittedGround = sunTransmitted;
            sunScatteredGround = sunScattered;
        } else {
            sunSpectrum.ApplyAtmosphericTransmittance(zenith, cosine, turbidity, 0.0, &transmitted, &scattered,
                                                      skyModel);
            sunTransmittedGround = SolarSpectrum::ToXYZ(transmitted);
            sunScatteredGround = SolarSpectrum::ToXYZ(scattered);
        }
    };

    if (Pi() / 2.0 - z > DegreesToRadians(1.0)) {
        evaluate(z, s);
        // (z / (pi/2)) squared boostExponent times in a row.
        double q = z / (Pi() / 2.0);
        // With the default of 3 rounds this is the eighth power, which confines the boost to a low
        // sun: a zenith angle of 45 degrees gives 0.004, 80 degrees about 0.39.
        for (int i = 0; i < boostExponent; ++i) q *= q;
        sunScattered = Scaled(sunScattered, 1.0 + q * boostX, 1.0 + q * boostY, 1.0 + q * boostZ);
        sunScatteredGround = Scaled(sunScatteredGround, 1.0 + q * boostX, 1.0 + q * boostY, 1.0 + q * boostZ);
    } else {
        // Elevations far off the table (an offset out of all reason, or NaN
        // from a NaN place or time) have no twilight and are not looked up.
        double a = 0.0;
        if (std::fabs(e) < 1000.0) {
            // Interpolates between whole degrees: e = -0.5 lies halfway between the entries for -1
            // and 0, about 6.05 and 12.73 at the default scale, and gives 9.39. On a whole degree
            // both lookups agree and the second term is 0.
            const double below = std::floor(e);
            const double above = std::ceil(e);
            const double lower = TwilightLuminance(static_cast<int>(below));
            const double upper = TwilightLuminance(static_cast<int>(above));
            a = lower + (upper - lower) * (e - below);
        }

        // The atmosphere is held at 1 degree of elevation from here down, so the result joins the
        // other branch there; the fading below the horizon comes from the weights that follow.
        const double fixedZenith = Pi() / 2.0 - DegreesToRadians(1.0);
        evaluate(fixedZenith, std::cos(fixedZenith));
        const double cx = ConfigDouble("twilight-chromaticity-x", 0.25);
        const double cy = ConfigDouble("twilight-chromaticity-y", 0.25);
        const double directional = ConfigDouble("twilight-directional-light", 0.0);
        // Weight of the twilight part: 0 down to the horizon, 0.25 at -1 degree and 1 from -2
        // degrees down, where only the table is left.
        double w = Clamp(-e / 2.0, 0.0, 1.0);
        w *= w;
        const double n = 1.0 - w;
        // With the directional setting at its default of 0, direct light fades by n alone and is
        // gone at -2 degrees.
        for (Vector3* transmitted : {&sunTransmitted, &sunTransmittedGround}) *transmitted *= n + a * directional * w;
        for (Vector3* scattered : {&sunScattered, &sunScatteredGround}) {
            Vector3& v = *scattered;
            // The twilight colour is xyY turned into XYZ, with a as its Y: the default
            // chromaticity of 0.25, 0.25 gives X = a and Z = 2a.
            v = Vector3(n * v.x + cx * (a / cy) * w, n * v.y + a * w, n * v.z + (1.0 - cx - cy) * (a / cy) * w);
            v = Scaled(v, 1.0 + boostX, 1.0 + boostY, 1.0 + boostZ);
        }
    }

    // Scaling in place does not build up from update to update, because evaluate has just
    // overwritten all four colours in either branch.
    const double direct = GetOvercastDirectShare();
    const double ambient = GetOvercastAmbientShare();
    sunTransmitted *= direct;
    sunTransmittedGround *= direct;
    sunScattered *= ambient;
    sunScatteredGround *= ambient;
    const double transmissionScale = ConfigDouble("sun-transmission-scale", 1.0);
    const double scatteredScale = ConfigDouble("sun-scattered-scale", 1.0);
    sunTransmitted *= transmissionScale;
    sunTransmittedGround *= transmissionScale;
    sunScattered *= scatteredScale;
    sunScatteredGround *= scatteredScale;
}

// Follows the same scheme as ComputeSunLight, but has no twilight branch and evaluates the ground
// separately at every altitude.
void AnalyticSky::ComputeMoonLight(double altitude)
{
    // Without an ephemeris the moon is put straight up with phase 0, and GetMoonLuminanceFactor
    // returns 0, so all four moon colours come out black.
    const Vector3 direction = ephemeris ? Normalized(ephemeris->moonHorizon) : Vector3(0.0, 1.0, 0.0);
    const double y = direction.y;
    const double z = std::acos(Clamp(y, -1.0, 1.0));
    const double f = ephemeris ? ephemeris->moonIlluminatedFraction : 0.0;
    if (turbidity == lastMoonTurbidity && z == lastMoonZenithAngle && f == lastMoonPhase &&
        overcast == lastMoonOvercast && overcastAmount == lastMoonOvercastAmount && altitude == lastMoonAltitude)
        return;
    lastMoonTurbidity = turbidity;
    lastMoonZenithAngle = z;
    lastMoonPhase = f;
    lastMoonOvercast = overcast;
    lastMoonOvercastAmount = overcastAmount;
    lastMoonAltitude = altitude;
    lightChanged = true;

    const double k = GetMoonLuminanceFactor();
    Spectrum transmitted, scattered;
    moonSpectrum.ApplyAtmosphericTransmittance(z, y, turbidity, altitude, &transmitted, &scattered, skyModel);
    moonTransmitted = SolarSpectrum::ToXYZ(transmitted) * k;
    moonScattered = SolarSpectrum::ToXYZ(scattered) * k;
    moonSpectrum.ApplyAtmosphericTransmittance(z, y, turbidity, 0.0, &transmitted, &scattered, skyModel);
    moonTransmittedGround = SolarSpectrum::ToXYZ(transmitted) * k;
    moonScatteredGround = SolarSpectrum::ToXYZ(scattered) * k;

    const double direct = GetOvercastDirectShare();
    const double ambient = GetOvercastAmbientShare();
    moonTransmitted *= direct;
    moonTransmittedGround *= direct;
    moonScattered *= ambient;
    moonScatteredGround *= ambient;
    const double transmissionScale = ConfigDouble("moon-transmission-scale", 1.0);
    const double scatteredScale = ConfigDouble("moon-scattered-scale", 1.0);
    moonTransmitted *= transmissionScale;
    moonTransmittedGround *= transmissionScale;
    moonScattered *= scatteredScale;
    moonScatteredGround *= scatteredScale;
}

// Lunar illuminance from sunlight and earthshine for the moon's age and distance.
double AnalyticSky::GetMoonLuminanceFactor() const
{
    if (!ephemeris) return 0.0;
    const double elevation = RadiansToDegrees(std::asin(Clamp(Normalized(ephemeris->moonHorizon).y, -1.0, 1.0)));
    // The lower bounds on both angles keep tan(angle / 4) off 0, where the logarithm would have no
    // finite value.
    const double a = std::max(ephemeris->moonAge, 0.001);
    // The opposite phase, folded into one turn. At full moon a is pi and p drops to its minimum,
    // so the sunlight term is near its full 1905; at new moon the roles swap and the 0.095 term
    // remains. A quarter moon gives a phase term of about 0.38, the same waxing or waning.
    double p = std::fmod(Pi() - a, TwoPi());
    if (p < 0.0) p += TwoPi();
    p = std::max(p, 0.001);
    const double d = ephemeris->moonDistanceKm * 1000.0;
    auto phaseTerm = [](double angle) {
        return 1.0 - std::sin(angle / 2.0) * std::tan(angle / 2.0) * std::log(1.0 / std::tan(angle / 4.0));
    };
    // 3.14 here, as the published fit has it.
    double k = (phaseTerm(a) * 0.095 + phaseTerm(p) * 1905.0) * 435022791840.0 / (3.0 * d * d) * 683.0 / 3.14 *
               0.001;
    // Fades the moon below the horizon without a jump at 0: the factor is about 0.32 at -1 degree
    // and 0.11 at -2.
    if (elevation < 0.0) k *= std::exp(1.1247 * elevation);
    return k;
}

// The result is in thousandths of the XYZ colours' unit, hence the factor of 1000 where it is
// added to them. It includes altitudeFactor, so it differs before and after ComputeZenithValues
// sets that.
double AnalyticSky::GetNightSkyLuminance() const
{
    return (lightPollution + 2e-6 + 1.2e-7 + 3e-8 + 5.1e-8 + 9.1e-9 + 9.1e-10) * 683.0 / 3.14 * altitudeFactor *
           0.001 * starlightScale;
}

void AnalyticSky::ComputeZenithValues(double altitude)
{
    const Vector3 up(0.0, 1.0, 0.0);
    Vector3 sun;
    GetSunDirection(&sun);
    const Vector3 moon = ephemeris ? ephemeris->moonHorizon : up;
    sunZenithAngle = PreethamModel::AngleBetween(up, sun);
    moonZenithAngle = PreethamModel::AngleBetween(up, moon);

    // XYZToXyY leaves x and y alone for a black colour, so these defaults stand when there is no
    // scattered light. Its luminance output is not used; the zenith luminances are set separately
    // below.
    sunZenithX = sunZenithY = moonZenithX = moonZenithY = 0.2;
    double luminance = 0.0;
    ColorConversion::XYZToXyY(sunScattered, &sunZenithX, &sunZenithY, &luminance);
    ColorConversion::XYZToXyY(moonScattered, &moonZenithX, &moonZenithY, &luminance);

    moonZenithLuminance = moonScattered.y * 0.001 * ConfigDouble("moon-brightness-scale", 0.1);
    // The night term still carries the previous update's altitude factor.
    sunZenithLuminance = GetNightSkyLuminance() + sunScattered.y * 0.001;

    const double scaleHeight = ConfigDouble("atmosphere-scale-height-meters", 8435.0) * UnitScale;
    // Falls to about 0.37 at one scale height; the clamp keeps it at 1 below altitude 0.
    altitudeFactor = Clamp(std::exp(-altitude / scaleHeight), 0.0, 1.0);
    sunZenithLuminance *= altitudeFactor;
    moonZenithLuminance *= altitudeFactor;
}

void AnalyticSky::UpdateToneMapperAdaptation()
{
    Vector3 world = sunScattered + moonScattered + moonTransmitted;
    // This shader shows a single body, so adaptation follows whichever has the brighter zenith
    // instead of the sum of both.
    if (UsesSimplePreethamShader())
        world = moonZenithLuminance <= sunZenithLuminance ? sunScattered : moonTransmitted + moonScattered;
    world.y += GetNightSkyLuminance() * 1000.0;
    toneMapper->SetWorldAdaptation(1.039 * world.y - 0.702 * world.x + 0.433 * world.z, world.y);
}

// Sun and moon go through the tone mapper separately and are added afterwards. The night term
// joins the sun's Y alone, so it counts once.
void AnalyticSky::ComputeAmbientColors()
{
    const double sunScale = ConfigDouble("sun-luminance-scale", 0.5);
    const double moonScale = ConfigDouble("moon-luminance-scale", 0.5);
    const double night = GetNightSkyLuminance() * 1000.0;

    auto ambient = [&](const Vector3& sun, const Vector3& moon) {
        Vector3 s = sun * sunScale;
        s.y += night;
        Vector3 m = moon * moonScale;
        toneMapper->Apply(s);
        toneMapper->Apply(m);
        Vector3 total = s + m;
        // The cap acts on the tone-mapped XYZ sum, before the conversion to RGB.
        total.x = std::min(total.x, maxSkylightLuminance);
        total.y = std::min(total.y, maxSkylightLuminance);
        total.z = std::min(total.z, maxSkylightLuminance);
        Vector3 rgb = ColorConversion::XYZToRGB(total, ColorConversion::CieRgbMatrix());
        // Green is copied to the other channels before the display clamp, so the result stays
        // grey.
        if (forceMonochromeAmbient) rgb.x = rgb.z = rgb.y;
        rgb = DisplayClamp(rgb);
        return Color(static_cast<float>(rgb.x), static_cast<float>(rgb.y), static_cast<float>(rgb.z), 1.0f);
    };
    ambientColor = ambient(sunScattered, moonScattered);
    cloudAmbientColor = ambient(sunScatteredGround, moonScatteredGround);
}

} // namespace Welkara
