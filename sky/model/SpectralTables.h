#pragma once
// Tables of the spectral light model (SPCTRAL2, Bird and Riordan).
#include "Spectrum.h"

namespace Welkara {

constexpr int ExtraterrestrialRowCount = 35;

// Extraterrestrial spectral irradiance, W per m^2 per um, by ascending
// wavelength in um.
extern const double ExtraterrestrialWavelengths[ExtraterrestrialRowCount];
extern const double ExtraterrestrialIrradiance[ExtraterrestrialRowCount];

// Absorption coefficients per grid sample.
extern const double OzoneAbsorption[SpectrumSampleCount];
extern const double MixedGasAbsorption[SpectrumSampleCount];
extern const double WaterVaporAbsorption[SpectrumSampleCount];

} // namespace Welkara
