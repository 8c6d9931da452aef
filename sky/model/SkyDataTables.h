#pragma once
// Published data sets of the sky model, generated into the build tree from the
// data folder (tools/make_sky_tables).
#include "Spectrum.h"

namespace Welkara {

constexpr int HosekWilkieCoefficientCount = 1080;
constexpr int HosekWilkieRadianceCount = 120;

// Per channel X, Y, Z: index ((albedo * 10 + (turbidity - 1)) * 6 + controlPoint) * 9 + coefficient.
extern const double HosekWilkieCoefficients[3][HosekWilkieCoefficientCount];
// Per channel X, Y, Z: index (albedo * 10 + (turbidity - 1)) * 6 + controlPoint.
extern const double HosekWilkieRadiances[3][HosekWilkieRadianceCount];
// x-bar, y-bar, z-bar of the CIE 1931 2-degree observer, 380 to 780 nm by 5 nm.
extern const double Cie1931ColorMatching[SpectrumSampleCount][3];

} // namespace Welkara
