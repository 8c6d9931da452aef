/*
 * Derives the Perez coefficients as linear functions of turbidity and evaluates the distribution
 * with them. ComputePerezCoefficients has to run before the evaluating members, since the
 * coefficients start at zero.
 */
#include "PreethamModel.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>

#include <cmath>

namespace Welkara {

void PreethamModel::ComputePerezCoefficients(double turbidity)
{
    const double T = turbidity;
    static const char* const scaleKeys[5] = {"perez-a-scale", "perez-b-scale", "perez-c-scale",
                                             "perez-d-scale", "perez-e-scale"};
    double scales[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
    for (int i = 0; i < 5; ++i)
        Configuration::GetDouble(scaleKeys[i], scales[i]);

    perezY[0] = (0.1787 * T - 1.463) * scales[0];
    perezY[1] = (0.4275 - 0.3554 * T) * scales[1];
    perezY[2] = (5.3251 - 0.0227 * T) * scales[2];
    perezY[3] = (0.1206 * T - 2.5771) * scales[3];
    perezY[4] = (0.3702 - 0.067 * T) * scales[4];

    perezX[0] = -0.0193 * T - 0.2592;
    perezX[1] = 0.0008 - 0.0665 * T;
    perezX[2] = 0.2125 - 0.0004 * T;
    perezX[3] = -0.0641 * T - 0.8989;
    perezX[4] = 0.0452 - 0.0033 * T;

    // These belong to the chromaticity y and are what PerezY evaluates; perezY holds the luminance
    // coefficients.
    perezYChroma[0] = -0.0167 * T - 0.2608;
    perezYChroma[1] = 0.0092 - 0.095 * T;
    perezYChroma[2] = 0.2102 - 0.0079 * T;
    perezYChroma[3] = -0.0441 * T - 1.6537;
    perezYChroma[4] = 0.0529 - 0.0109 * T;
}

double PreethamModel::Perez(const double c[5], double theta, double gamma)
{
    const double cosGamma = std::cos(gamma);
    // theta has to stay below 90 degrees. For luminance c[1] is negative above a turbidity of
    // about 1.2, so the exponential fades to 0 towards the horizon but grows without bound just
    // past it, where the cosine changes sign.
    return (1.0 + c[0] * std::exp(c[1] / std::cos(theta)))
           * (1.0 + c[2] * std::exp(c[3] * gamma) + c[4] * cosGamma * cosGamma);
}

double PreethamModel::AngleBetween(Vector3 a, Vector3 b)
{
    a.Normalize();
    b.Normalize();
    // Rounding can push the dot product of unit vectors slightly past 1, where acos gives NaN. A
    // zero vector gives a dot product of 0 and so 90 degrees.
    return std::acos(Clamp(a.Dot(b), -1.0, 1.0));
}

} // namespace Welkara
