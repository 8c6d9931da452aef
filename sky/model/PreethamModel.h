#pragma once
// The Perez sky distribution with the Preetham turbidity formulas: five
// coefficients A..E for the luminance Y and for each chromaticity x and y.
#include <Welkara/Vector3.h>

namespace Welkara {

class PreethamModel {
public:
    // Coefficients for a turbidity; the luminance row is scaled by
    // "perez-a-scale" .. "perez-e-scale" (each 1 by default).
    void ComputePerezCoefficients(double turbidity);

    // F(theta, gamma) = (1 + A exp(B / cos theta)) (1 + C exp(D gamma) + E cos^2 gamma)
    // for view zenith angle theta and angle gamma between view and light.
    static double Perez(const double coefficients[5], double theta, double gamma);

    double PerezLuminance(double theta, double gamma) const { return Perez(perezY, theta, gamma); }
    double PerezX(double theta, double gamma) const { return Perez(perezX, theta, gamma); }
    double PerezY(double theta, double gamma) const { return Perez(perezYChroma, theta, gamma); }

    // A..E, as the sky shaders take them.
    const double* GetLuminanceCoefficients() const { return perezY; }
    const double* GetXCoefficients() const { return perezX; }
    const double* GetYCoefficients() const { return perezYChroma; }

    // Angle between two directions: both normalised (a zero vector stays as
    // it is), the cosine kept within [-1, 1].
    static double AngleBetween(Vector3 a, Vector3 b);

private:
    double perezY[5] = {};
    double perezX[5] = {};
    double perezYChroma[5] = {};
};

} // namespace Welkara
