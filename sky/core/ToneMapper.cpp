/*
 * Scales colours for the eye's adaptation to the scene's light and divides the result by the
 * display maximum of 100. SetWorldAdaptation turns the two adaptation levels into one scale for
 * each response and a blend factor. Apply and ApplyLuminance read these without changing them, so
 * new adaptation levels must be set before the colours they are meant for. Both add a rod term,
 * computed from the colour's own XYZ, to the scaled photopic one.
 */
#include <Welkara/Extension/ToneMapper.h>

#include <Welkara/Extension/Configuration.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// Rod (scotopic) response: 1.039 Y - 0.702 X + 0.433 Z, never negative.
double ScotopicLuminance(double X, double Y, double Z)
{
    return std::max(0.0, 1.039 * Y - 0.702 * X + 0.433 * Z);
}

} // namespace

ToneMapper::ToneMapper()
{
    Configuration::GetDouble("scotopic-x", scotopicTint.x);
    Configuration::GetDouble("scotopic-y", scotopicTint.y);
    Configuration::GetDouble("scotopic-z", scotopicTint.z);
}

double ToneMapper::PhotopicThreshold(double luminance)
{
    // ln 0 is -inf, which lands on the low plateau.
    const double g = std::log(luminance);
    // Above this cut the base of the power below stays positive (0.249 * -2.6 + 0.65 = 0.0026), so
    // the fractional exponent cannot give NaN.
    if (g <= -2.6) return std::exp(-0.72);
    // Equals the luminance times about 0.285: the display maximum of 100 gives about 28.5.
    if (g >= 1.9) return std::exp(g - 1.255);
    return std::exp(std::pow(0.249 * g + 0.65, 2.7) - 0.72);
}

double ToneMapper::ScotopicThreshold(double luminance)
{
    const double g = std::log(luminance);
    if (g <= -3.94) return std::exp(-2.86);
    if (g >= -1.44) return std::exp(g - 0.395);
    return std::exp(std::pow(0.405 * g + 1.6, 2.18) - 2.86);
}

void ToneMapper::SetWorldAdaptation(double scotopic, double photopic)
{
    double brightness = 0.8;
    Configuration::GetDouble("brightness", brightness);
    photopicAdaptation = std::max(0.0, photopic) / brightness;
    scotopicAdaptation = std::max(0.0, scotopic) / brightness;

    displayMax = 100.0;
    const double displayThreshold = PhotopicThreshold(displayMax);
    scotopicScale = displayThreshold / ScotopicThreshold(scotopicAdaptation);
    photopicScale = displayThreshold / PhotopicThreshold(photopicAdaptation);
    // The blend is 1 at a scotopic adaptation of 0, 0.375 at 100, and stays 0 from 400 up.
    mesopicBlend = std::max(0.0, (100.0 - 0.25 * scotopicAdaptation) / (scotopicAdaptation + 100.0));
}

void ToneMapper::Apply(Vector3& xyz) const
{
    if (disabled) return;
    const double k = mesopicBlend;
    // Taken before the first assignment, since all three channels need the rod response of the
    // unmodified colour.
    const double V = ScotopicLuminance(xyz.x, xyz.y, xyz.z);
    xyz.x = (xyz.x * (1.0 - k) * photopicScale + V * scotopicTint.x * k * scotopicScale) / displayMax;
    xyz.y = (xyz.y * (1.0 - k) * photopicScale + V * scotopicTint.y * k * scotopicScale) / displayMax;
    xyz.z = (xyz.z * (1.0 - k) * photopicScale + V * scotopicTint.z * k * scotopicScale) / displayMax;
}

double ToneMapper::ApplyWhiteLuminance(double Y) const
{
    ApplyLuminance(0.312727, 0.329024, &Y);
    return Y;
}

void ToneMapper::ApplyLuminance(double x, double y, double* Y) const
{
    if (disabled || y <= 0.0) return;
    // Y / y is the sum X + Y + Z, from which the next line recovers X and Z.
    const double perY = *Y / y;
    const double V = ScotopicLuminance(perY * x, *Y, perY * (1.0 - x - y));
    *Y = (V * scotopicScale * mesopicBlend + *Y * photopicScale) / displayMax;
}

} // namespace Welkara
