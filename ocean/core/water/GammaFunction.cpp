/*
 * Computes Gamma and its logarithm by splitting x into ranges, with each function leaning on the
 * other. Below 12, LnGamma takes the log of Gamma's rational result; from 12 up, Gamma takes the
 * exponential of LnGamma's Stirling series. LnGamma's threshold must not rise above Gamma's, or
 * the two would call each other without end for an x in between.
 */
#include "GammaFunction.h"

#include <cmath>

namespace Marova {

namespace {

constexpr double kEulerGamma = 0.5772156649015329;
constexpr double kLargestFloat = 3.4028234663852886e38;

// Rational approximation of Gamma on [1, 2] (Cody's SPECFUN, ACM Algorithm 715).
constexpr double kP[8] = {
    -1.71618513886549492533811e+0, 2.47656508055759199108314e+1,
    -3.79804256470945635097577e+2, 6.29331155312818442661052e+2,
    8.66966202790413211295064e+2,  -3.14512729688483675254357e+4,
    -3.61444134186911729807069e+4, 6.64561438202405440627855e+4};
constexpr double kQ[8] = {
    -3.08402300119738975254353e+1, 3.15350626979604161529144e+2,
    -1.01515636749021914166146e+3, -3.10777167157231109440444e+3,
    2.25381184209801510330112e+4,  4.75584627752788110767815e+3,
    -1.34659959864969306392456e+5, -1.15132259675553483497211e+5};

// Stirling series coefficients for the powers 0..7 of 1/x^2.
constexpr double kStirling[8] = {
    0.08333333333333333,   -0.002777777777777778, 0.0007936507936507937,
    -0.0005952380952380953, 0.0008417508417508417, -0.0019175269175269176,
    0.00641025641025641,   -0.029550653594771242};

// Gamma for 0.001 <= x < 12: shift into [1, 2], approximate, undo the shift.
double GammaRational(double x)
{
    double y = x;
    int shifts = 0;
    double z;
    if (y < 1.0) {
        z = y;
        y += 1.0;
    } else {
        // For x = 4.5, shifts is 3, y becomes 1.5 and z 0.5; the loop below then multiplies
        // Gamma(1.5) by 1.5, 2.5 and 3.5.
        shifts = static_cast<int>(y) - 1;
        y -= shifts;
        z = y - 1.0;
    }
    double numerator = 0.0;
    double denominator = 1.0;
    for (int i = 0; i < 8; ++i) {
        numerator = (numerator + kP[i]) * z;
        denominator = denominator * z + kQ[i];
    }
    double result = numerator / denominator + 1.0;
    if (x < 1.0) {
        // The approximation gave Gamma(x + 1), which is x Gamma(x).
        result /= x;
    } else {
        for (int i = 0; i < shifts; ++i) {
            result *= y;
            y += 1.0;
        }
    }
    return result;
}

} // namespace

double Gamma(double x)
{
    if (x <= 0.0) return 0.0;
    // Near zero 1 / Gamma(x) is close to x + kEulerGamma x^2.
    if (x < 0.001) return 1.0 / (x * (1.0 + kEulerGamma * x));
    if (x < 12.0) return GammaRational(x);
    if (x > 171.624) return kLargestFloat;
    return std::exp(LnGamma(x));
}

double LnGamma(double x)
{
    if (x <= 0.0) return 0.0;
    if (x < 12.0) return std::log(std::fabs(Gamma(x)));
    const double z = 1.0 / (x * x);
    double sum = kStirling[7];
    // Horner's scheme from the highest power down; the series' remaining factor 1/x comes in with
    // sum / x.
    for (int i = 6; i >= 0; --i) sum = sum * z + kStirling[i];
    return (x - 0.5) * std::log(x) - x + 0.9189385332046728 + sum / x;
}

} // namespace Marova
