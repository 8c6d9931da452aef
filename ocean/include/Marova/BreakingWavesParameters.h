#pragma once
// Settings of the waves breaking in shallow water. The host changes fields,
// calls ComputeDerivedValues after changing the wavelength or amplitude, and
// copies the record into the environment.
#include <Marova/Vector3.h>

namespace Marova {

class BreakingWavesParameters {
public:
    float kexpNumerator = 0.01f;       // numerator of the exponential steepness factor
    float wavelength = 2000.0f;
    float wavelengthVariance = 1000.0f;
    Vector3 direction{1.0, 0.0, 0.0};  // direction the breakers travel
    float amplitude = 3.0f;
    float surgeDepth = 8.0f;           // depth at which the surge starts
    float steepnessVariance = 0.0001f;
    float phaseConstant = 0.0f;        // derived: phaseSpeed * 2 pi / wavelength
    float kexp = 1.0f;                 // derived: exp(kexpNumerator / (amplitude * wavelength))
    float phaseSpeed = 0.0f;           // derived: sqrt(wavelength * g / 2 pi)
    bool directionFromHeightMap = false; // take the direction from the terrain height map
    float depthFalloff = 5.0f;

    BreakingWavesParameters() { ComputeDerivedValues(); }

    // Recomputes the derived fields with g from "wave-gravity-force" (9.81).
    // Without a positive wavelength and amplitude: kexp 1, speeds 0.
    void ComputeDerivedValues();
};

} // namespace Marova
