/*
 * Computes the colour of the sky in a given direction from the light of the sun and the moon. Each
 * body's chromaticity and luminance come from the Perez distribution, for the sun optionally mixed
 * with the Hosek-Wilkie model, and are then blended towards overcast. SkyXYZ joins the two bodies
 * in XYZ, and ToDisplayColor tone maps the result and converts it to RGB. The directions, zenith
 * values and normalizers are shared state that has to be set before a colour is asked for, with
 * the normalizers computed after the Perez coefficients.
 */
#include "SkyColorModel.h"

#include "ColorConversion.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/Matrix4.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

const Vector3 Up(0.0, 1.0, 0.0);

double Ratio(double value, double normalizer)
{
    // Gives black instead of infinity or NaN when a normalizer, or the sum X + Y + Z of a black
    // sky, is 0.
    return normalizer == 0.0 ? 0.0 : value / normalizer;
}

} // namespace

void SkyColorModel::SetLightDirections(const Vector3& sunHorizon, const Vector3& moonHorizon)
{
    sun.direction = sunHorizon;
    moon.direction = moonHorizon;
    // Until this is set both sky functions return zeros, since there is no direction to measure an
    // angle from.
    hasLightDirections = true;
}

void SkyColorModel::SetSunZenithValues(double x, double y, double luminance)
{
    sun.zenithX = x;
    sun.zenithY = y;
    sun.zenithLuminance = luminance;
}

void SkyColorModel::SetMoonZenithValues(double x, double y, double luminance)
{
    moon.zenithX = x;
    moon.zenithY = y;
    moon.zenithLuminance = luminance;
}

void SkyColorModel::ComputeNormalizers(double sunZenithAngle, double moonZenithAngle)
{
    // At the zenith theta is 0 and the angle to the body equals the body's own zenith angle.
    // Dividing by this value makes the ratio in PerezXyY exactly 1 there, so the sky takes on the
    // body's zenith colour. The values go stale when the turbidity or either angle changes.
    sun.normX = preetham.PerezX(0.0, sunZenithAngle);
    sun.normY = preetham.PerezY(0.0, sunZenithAngle);
    sun.normLuminance = preetham.PerezLuminance(0.0, sunZenithAngle);
    moon.normX = preetham.PerezX(0.0, moonZenithAngle);
    moon.normY = preetham.PerezY(0.0, moonZenithAngle);
    moon.normLuminance = preetham.PerezLuminance(0.0, moonZenithAngle);
}

void SkyColorModel::SetInverseGammas(double preethamInverse, double hosekInverse)
{
    inverseGammaPreetham = preethamInverse;
    inverseGammaHosek = hosekInverse;
}

double SkyColorModel::GetInverseGamma() const
{
    return skyModel == HosekWilkie ? inverseGammaHosek : inverseGammaPreetham;
}

// Scales the distribution so that it passes through the body's zenith values: where the Perez
// luminance is half its normalizer, a zenith luminance of 8 gives 4. The chromaticities are scaled
// the same way, each with its own normalizer.
void SkyColorModel::PerezXyY(const BodyLight& body, double theta, double gamma, double* x, double* y,
                             double* Y) const
{
    *Y = Ratio(preetham.PerezLuminance(theta, gamma), body.normLuminance) * body.zenithLuminance;
    *x = Ratio(preetham.PerezX(theta, gamma), body.normX) * body.zenithX;
    *y = Ratio(preetham.PerezY(theta, gamma), body.normY) * body.zenithY;
}

// An overcast sky follows the (1 + 2 cos theta) / 3 law in a fixed grey.
void SkyColorModel::ApplyOvercast(double zenithLuminance, double theta, double* x, double* y,
                                  double* Y) const
{
    if (!overcast) return;
    // At an amount of 1 the clear sky vanishes, and a zenith luminance of 6 falls to 2 at the
    // horizon, where the cosine is 0. Smaller amounts mix linearly, in luminance as well as
    // chromaticity.
    const double a = overcastAmount;
    *Y = (1.0 + 2.0 * std::cos(theta)) / 3.0 * zenithLuminance * a + (1.0 - a) * *Y;
    *x = (1.0 - a) * *x + 0.31 * a;
    *y = (1.0 - a) * *y + 0.316 * a;
}

void SkyColorModel::GetSunSkyXyY(const Vector3& direction, double zenithOffset, double* x, double* y,
                                 double* Y) const
{
    *x = *y = *Y = 0.0;
    if (!hasLightDirections) return;

    const double gamma = PreethamModel::AngleBetween(sun.direction, direction);
    // The offset, in radians, shifts only the zenith angle; the angle to the sun is still measured
    // from the unshifted direction.
    const double theta = PreethamModel::AngleBetween(Up, direction) + zenithOffset;

    double xp, yp, Yp;
    // Needed under Hosek-Wilkie too, because twilightBlend fades from that model at 0 to Perez at
    // 1.
    PerezXyY(sun, theta, gamma, &xp, &yp, &Yp);

    if (skyModel == HosekWilkie) {
        const double X = hosekWilkie.Radiance(0, theta, gamma) * hosekWilkie.GetRadiance(0);
        const double Yr = hosekWilkie.Radiance(1, theta, gamma) * hosekWilkie.GetRadiance(1);
        const double Z = hosekWilkie.Radiance(2, theta, gamma) * hosekWilkie.GetRadiance(2);
        const double sum = X + Yr + Z;
        const double xh = Ratio(X, sum);
        const double yh = Ratio(Yr, sum);
        // The altitude factor dims only the luminance. The chromaticities above are taken from the
        // unscaled values, so the hue does not shift with it.
        const double Yh = Yr * altitudeFactor;
        const double b = twilightBlend;
        *x = (1.0 - b) * xh + b * xp;
        *y = (1.0 - b) * yh + b * yp;
        *Y = (1.0 - b) * Yh + b * Yp;
    } else {
        *x = xp;
        *y = yp;
        *Y = Yp;
    }

    // Applied after the models are mixed, so that both end in the same overcast grey. The law
    // turns negative for zenith angles beyond 120 degrees, hence the floor at 0 that follows.
    ApplyOvercast(sun.zenithLuminance, theta, x, y, Y);
    *Y = std::max(*Y, 0.0);
}

void SkyColorModel::GetMoonSkyXyY(const Vector3& direction, double zenithOffset, double* x, double* y,
                                  double* Y) const
{
    *x = *y = *Y = 0.0;
    if (!hasLightDirections) return;

    const double gamma = PreethamModel::AngleBetween(moon.direction, direction);
    const double theta = PreethamModel::AngleBetween(Up, direction) + zenithOffset;
    // The moon uses the Perez distribution whichever sky model is selected.
    PerezXyY(moon, theta, gamma, x, y, Y);
    ApplyOvercast(moon.zenithLuminance, theta, x, y, Y);
    *Y = std::max(*Y, 0.0);
}

Vector3 SkyColorModel::SkyXYZ(const Vector3& direction, double zenithOffset, bool addBoth) const
{
    double x, y, Y;
    GetSunSkyXyY(direction, zenithOffset, &x, &y, &Y);
    // The bodies are joined as XYZ because light adds linearly there, while chromaticities cannot
    // be summed.
    const Vector3 sunXYZ = ColorConversion::XyYToXYZ(x, y, 1000.0 * Y);
    GetMoonSkyXyY(direction, zenithOffset, &x, &y, &Y);
    const Vector3 moonXYZ = ColorConversion::XyYToXYZ(x, y, 1000.0 * Y);

    // Picks the body with the brighter zenith for the whole sky rather than per direction, so the
    // choice cannot flip between neighbouring directions. Equal luminances go to the sun.
    if (singleBodyColors && !addBoth)
        return moon.zenithLuminance > sun.zenithLuminance ? moonXYZ : sunXYZ;
    return sunXYZ + moonXYZ;
}

Color SkyColorModel::ToDisplayColor(Vector3 xyz, const ToneMapper& toneMapper) const
{
    // Changes xyz in place, which is why the parameter is taken by value. Tone mapping has to
    // precede the conversion, since DisplayClamp limits the RGB result.
    toneMapper.Apply(xyz);
    const Vector3 rgb = ColorConversion::DisplayClamp(
        ColorConversion::XYZToRGB(xyz, ColorConversion::SrgbMatrix()), GetInverseGamma());
    return Color(static_cast<float>(rgb.x), static_cast<float>(rgb.y), static_cast<float>(rgb.z), 1.0f);
}

Color SkyColorModel::SkyColorAt(const Vector3& direction, double zenithOffset,
                                const ToneMapper& toneMapper, const Haze& haze) const
{
    Vector3 view = direction;
    // The floor is compared with y directly, so the direction should have unit length for y to be
    // a sine. The raised vector is no longer a unit vector, but AngleBetween normalises its own
    // copies.
    if (view.y < kLowestSine) view.y = kLowestSine;

    Color color = ToDisplayColor(SkyXYZ(view, zenithOffset), toneMapper);

    if (haze.distance > 0.0 && haze.density > 0.0) {
        view.Normalize();
        if (view.y > 0.0) {
            // Dividing by the sine of the elevation lengthens the path through the haze for low
            // views. With distance 1000 and density 0.0001 the sky keeps exp(-0.1), about 0.90,
            // overhead and exp(-0.2), about 0.82, at 30 degrees. The mix is made on display
            // colours, after tone mapping.
            const float f = static_cast<float>(std::exp(-std::fabs(haze.distance) / view.y * haze.density));
            color.r = color.r * f + haze.color.r * (1.0f - f);
            color.g = color.g * f + haze.color.g * (1.0f - f);
            color.b = color.b * f + haze.color.b * (1.0f - f);
            // The sky stays opaque under haze: adding the haze alpha to the
            // sky's 1 would leave the colour outside [0, 1].
            color.a = 1.0f;
        }
    }
    return color;
}

Color SkyColorModel::GetAverageHorizonColor(double azimuthDegrees, double elevationDegrees,
                                            double fovRadians, int samples, double horizonAngle,
                                            const ToneMapper& toneMapper) const
{
    // The quarter turn makes azimuth 0 point along -z and azimuth 90 along +x in the cos, sin pair
    // below.
    const double start = DegreesToRadians(azimuthDegrees - 90.0);
    const double e = std::max(std::sin(DegreesToRadians(elevationDegrees) - horizonAngle), kLowestSine);
    // One sample (or a misconfigured count) would divide by n - 1 or by 0.
    const int n = std::max(samples, 1);
    // Both ends of the field of view are sampled: five samples over 60 degrees lie 15 degrees
    // apart, from -30 to 30.
    const double step = n > 1 ? fovRadians / (n - 1) : 0.0;

    Vector3 sum;
    for (int i = 0; i < n; ++i) {
        const double a = start - fovRadians / 2.0 + i * step;
        sum += SkyXYZ(Vector3(std::cos(a), e, std::sin(a)), 0.0);
    }
    // The average is taken in XYZ and tone mapped once, so bright samples count by their light and
    // not by their compressed display value.
    return ToDisplayColor(sum / n, toneMapper);
}

double SkyColorModel::HorizonAzimuthDegrees(const Camera& camera)
{
    const Matrix4 m = camera.GetModelview().Multiply(camera.GetInverseBasis4x4());
    // The two cases differ in both signs, which is half a turn: an identity product gives 0
    // degrees for a right-handed camera and 180 for a left-handed one. The result lies within -180
    // to 180.
    const double radians = camera.IsRightHanded() ? std::atan2(-m.elem[2][0], m.elem[2][2])
                                                  : std::atan2(m.elem[2][0], -m.elem[2][2]);
    return radians * 180.0 / Pi();
}

} // namespace Welkara
