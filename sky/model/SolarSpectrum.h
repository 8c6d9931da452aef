#pragma once
// The extraterrestrial solar spectrum and the clear-sky spectral model
// (SPCTRAL2, Bird and Riordan) that turns it into the light reaching an
// observer: a direct (transmitted) and a diffuse (scattered) spectrum, which
// the CIE 1931 colour-matching functions turn into XYZ.
#include "Spectrum.h"

#include <Welkara/Vector3.h>

namespace Welkara {

class SolarSpectrum : public Spectrum {
public:
    // Sample j takes the first table row whose wavelength is above
    // 0.38 + 0.005 (j + 1) um, the wavelength advanced by repeated addition.
    SolarSpectrum();

    // zenithAngle in radians (the model works in degrees internally), its
    // cosine, turbidity, observer altitude in world units and the sky model
    // (SkyModel) whose ground albedo applies. Reads "air-mass-model",
    // "air-mass-multiplier", "atmosphere-scale-height-meters",
    // "atmosphere-ozone-mass", "atmosphere-water-vapor-mass",
    // "ground-albedo-hosek" and "ground-albedo-preetham". A light at or below
    // the horizon yields two all-zero spectra.
    void ApplyAtmosphericTransmittance(double zenithAngle, double cosZenith, double turbidity,
                                       double altitude, Spectrum* transmitted, Spectrum* scattered,
                                       int skyModel) const;

    // CIE XYZ of a spectrum over samples 1 to 80 (385 to 780 nm), each
    // matching value paired with the sample "spectrum-red-shift" places later
    // (kept within 1..80).
    static Vector3 ToXYZ(const Spectrum& spectrum);
};

} // namespace Welkara
