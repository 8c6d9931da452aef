/*
 * Cooks the sky coefficients and channel radiances for one sun position, then evaluates the sky's
 * radiance function from them. ComputeCoefficients reads the settings and hands over to Compute,
 * which blends the data tables over elevation, albedo and turbidity and stores the result.
 * Radiance only reads that stored state, so cooking has to come first and be repeated whenever the
 * turbidity or the sun changes.
 */
#include "HosekWilkieModel.h"

#include "SkyDataTables.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// Quintic Bernstein weights in s.
void BernsteinWeights(double s, double weights[6])
{
    // The six weights add up to 1 for any s. At s = 0.5 they are 1/32, 5/32, 10/32, 10/32, 5/32
    // and 1/32; at s = 0 only the first remains.
    const double u = 1.0 - s;
    weights[0] = u * u * u * u * u;
    weights[1] = 5.0 * u * u * u * u * s;
    weights[2] = 10.0 * u * u * u * s * s;
    weights[3] = 10.0 * u * u * s * s * s;
    weights[4] = 5.0 * u * s * s * s * s;
    weights[5] = s * s * s * s * s;
}

// Mixes one value over the four (albedo, turbidity) corners of the data;
// value(albedoIndex, t) yields the corner for integer turbidity t.
template <typename CornerValue>
double MixCorners(double albedo, int t, double r, CornerValue value)
{
    // An albedo of 0.25 with r = 0.5 weights the corners 0.375, 0.125, 0.375 and 0.125. The albedo
    // has to lie in 0 to 1 for the weights to stay non-negative.
    double result = (1.0 - albedo) * (1.0 - r) * value(0, t) + albedo * (1.0 - r) * value(1, t);
    // At turbidity 10 there is no next row and r is 0. Reading on would land in the albedo 1 rows
    // or past the end of the table.
    if (t < 10)
        result += (1.0 - albedo) * r * value(0, t + 1) + albedo * r * value(1, t + 1);
    return result;
}

} // namespace

void HosekWilkieModel::ComputeCoefficients(double turbidity, const Vector3& sunDirection)
{
    double albedo = 0.0;
    double radianceScale = 1.0;
    Configuration::GetDouble("ground-albedo-hosek", albedo);
    Configuration::GetDouble("hosek-wilkie-radiance-scale", radianceScale);
    Vector3 sun = sunDirection;
    sun.Normalize();
    // With y up, the unit vector's y is the sine of the elevation. The clamp keeps a rounding
    // excess over 1 from turning asin into NaN.
    Compute(turbidity, albedo, std::asin(Clamp(sun.y, -1.0, 1.0)), radianceScale);
}

void HosekWilkieModel::Compute(double turbidity, double albedo, double solarElevation,
                               double radianceScale)
{
    // Integer turbidities 1..10 index the data; outside them the lookup would
    // leave the tables, and a NaN would not convert to an index at all.
    turbidity = std::isnan(turbidity) ? 1.0 : Clamp(turbidity, 1.0, 10.0);
    // The cube root spreads out low suns: an elevation of 11.25 degrees, an eighth of the way to
    // the zenith, already gives s = 0.5.
    const double s = std::cbrt(std::max(solarElevation, 0.0) / (Pi() / 2.0));
    const int t = static_cast<int>(turbidity);
    const double r = turbidity - t;

    double weights[6];
    BernsteinWeights(s, weights);

    for (int channel = 0; channel < ChannelCount; ++channel) {
        const double* coefficients = HosekWilkieCoefficients[channel];
        for (int i = 0; i < CoefficientCount; ++i) {
            configuration[channel][i] = MixCorners(albedo, t, r, [&](int a, int turb) {
                double sum = 0.0;
                // The layout runs albedo, turbidity, control point, coefficient. Albedo 1,
                // turbidity 3, k = 2 and i = 4 give ((10 + 2) * 6 + 2) * 9 + 4 = 670.
                for (int k = 0; k < 6; ++k)
                    sum += weights[k] * coefficients[((a * 10 + (turb - 1)) * 6 + k) * 9 + i];
                return sum;
            });
        }
        const double* radiances = HosekWilkieRadiances[channel];
        radiance[channel] = radianceScale * MixCorners(albedo, t, r, [&](int a, int turb) {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k)
                sum += weights[k] * radiances[(a * 10 + (turb - 1)) * 6 + k];
            return sum;
        });
    }
}

double HosekWilkieModel::Radiance(int channel, double theta, double gamma) const
{
    const double* c = configuration[channel];
    const double A = c[0], B = c[1], C = c[2], D = c[3], E = c[4], F = c[5], G = c[6], I = c[7], H = c[8];
    // Views at or below the horizon count as just above it, which keeps the square root real and
    // the division by cosTheta + 0.01 finite.
    const double cosTheta = std::max(std::cos(theta), 1e-10);
    const double cosGamma = std::cos(gamma);
    const double cosGamma2 = cosGamma * cosGamma;
    const double chi = (1.0 + cosGamma2) / std::pow(1.0 + H * H - 2.0 * H * cosGamma, 1.5);
    return (1.0 + A * std::exp(B / (cosTheta + 0.01)))
           * (C + D * std::exp(E * gamma) + F * cosGamma2 + G * chi + I * std::sqrt(cosTheta));
}

} // namespace Welkara
