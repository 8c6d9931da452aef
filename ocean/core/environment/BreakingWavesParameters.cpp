#include <Marova/BreakingWavesParameters.h>

#include <Marova/Configuration.h>

#include "shared/Pi.h"

#include <cmath>

namespace Marova {

void BreakingWavesParameters::ComputeDerivedValues()
{
    float gravity = 9.81f;
    Configuration::GetFloat("wave-gravity-force", &gravity);

    if (wavelength > 0.0f && amplitude > 0.0f) {
        kexp = std::exp(kexpNumerator / (amplitude * wavelength));
        phaseSpeed = std::sqrt(wavelength * gravity / kTwoPiF);
        phaseConstant = phaseSpeed * kTwoPiF / wavelength;
    } else {
        phaseConstant = 0.0f;
        kexp = 1.0f;
        phaseSpeed = 0.0f;
    }
}

} // namespace Marova
