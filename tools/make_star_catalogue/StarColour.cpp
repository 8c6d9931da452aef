/*
 * Turns a colour index into an 8-bit display colour through a chain of stateless steps: index to
 * temperature, temperature to chromaticity, chromaticity to scaled and encoded channels.
 */
#include "StarColour.h"

#include <algorithm>
#include <cmath>

// bv must stay above about -0.67, where the second denominator reaches zero; bv = 0 gives about
// 10125 K.
double TemperatureFromBV(double bv)
{
    return 4600.0 * (1.0 / (0.92 * bv + 1.7) + 1.0 / (0.92 * bv + 0.62));
}

namespace {

void PlanckianChromaticity(double t, double* x, double* y)
{
    // Clamped before 1 / t is taken, so even a temperature of 0 yields a finite point on the
    // curve.
    t = std::min(std::max(t, 1667.0), 25000.0);
    const double t1 = 1.0 / t, t2 = t1 * t1, t3 = t2 * t1;
    const double xc = t <= 4000.0 ? -0.2661239e9 * t3 - 0.2343589e6 * t2 + 0.8776956e3 * t1 + 0.179910
                                  : -3.0258469e9 * t3 + 2.1070379e6 * t2 + 0.2226347e3 * t1 + 0.240390;
    const double x2 = xc * xc, x3 = x2 * xc;
    double yc;
    if (t <= 2222.0)
        yc = -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * xc - 0.20219683;
    else if (t <= 4000.0)
        yc = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * xc - 0.16748867;
    else
        yc = 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * xc - 0.37001483;
    *x = xc;
    *y = yc;
}

unsigned char Encode(double linear)
{
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<unsigned char>(std::lround(std::min(std::max(c, 0.0), 1.0) * 255.0));
}

} // namespace

StarColour ColourFromTemperature(double kelvin)
{
    double x, y;
    PlanckianChromaticity(kelvin, &x, &y);
    const double X = x / y, Y = 1.0, Z = (1.0 - x - y) / y;
    double rgb[3] = {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
                     0.0557 * X - 0.2040 * Y + 1.0570 * Z};
    double largest = 0.0;
    // The luminance Y = 1 is a positively weighted sum of the three channels, so at least one is
    // above 0 and the division by largest is defined.
    for (double& c : rgb) {
        c = std::max(c, 0.0);
        largest = std::max(largest, c);
    }
    return {Encode(rgb[0] / largest), Encode(rgb[1] / largest), Encode(rgb[2] / largest)};
}

StarColour ColourFromBV(double bv)
{
    return ColourFromTemperature(TemperatureFromBV(bv));
}
