#pragma once
// The Hosek-Wilkie (2012) analytic sky model in CIE XYZ: nine configuration
// coefficients and a radiance per channel X, Y, Z, cooked from the published
// data sets for a turbidity, ground albedo and solar elevation.
#include <Welkara/Vector3.h>

namespace Welkara {

class HosekWilkieModel {
public:
    static constexpr int ChannelCount = 3;
    static constexpr int CoefficientCount = 9;

    // Cooks for the sun's horizon direction (need not be normalised) with
    // "ground-albedo-hosek" (0) and "hosek-wilkie-radiance-scale" (1).
    void ComputeCoefficients(double turbidity, const Vector3& sunDirection);

    // Cooks for a solar elevation in radians (below the horizon counts as 0).
    // The data cover turbidities 1 to 10; others are kept within that range.
    void Compute(double turbidity, double albedo, double solarElevation, double radianceScale);

    // The radiance function of one channel at view zenith angle theta and
    // angle gamma between view and sun, without the channel radiance.
    double Radiance(int channel, double theta, double gamma) const;

    // Coefficients A, B, C, D, E, F, G, I, H of a channel (I the zenith term,
    // H the Mie anisotropy), as the sky shaders take them.
    const double* GetConfiguration(int channel) const { return configuration[channel]; }
    double GetRadiance(int channel) const { return radiance[channel]; }

private:
    double configuration[ChannelCount][CoefficientCount] = {};
    double radiance[ChannelCount] = {};
};

} // namespace Welkara
