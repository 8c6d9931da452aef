#pragma once
// The directional wind-wave spectra of the FFT water model (Phillips;
// Pierson-Moskowitz and JONSWAP with cos-2s spreading) and the dispersion
// relation. A WaveSpectrum holds the values that depend on wind, fetch and
// direction, computed once per regeneration; Value then costs one pass per
// spectrum bin with everything that depends only on k taken from the bin.
// Values are variance densities over the wave-vector plane (m^2 per unit
// kx kz area): a bin of the FFT grid holds a value times the bin's area.
#include <Marova/WaterModelType.h>

namespace Marova {

// Angular frequency of a wave of number k in water of depth d (at least 1)
// under gravity g. With a loop period T > 0 it is quantised down to a
// multiple of 2pi/T, so every component repeats within T.
float DispersionFrequency(float k, float gravity, float depth, float loopPeriod);

// The k-dependent terms of one spectrum element (40 bytes).
struct SpectrumBin {
    float k2;          // kx^2 + kz^2, 1e-6 at the origin
    float omega;
    float omega5;
    float khatx;
    float khatz;
    float invK4;
    float negInvK2;
    float angle;       // atan2(-khatz, khatx), 0 at the origin
    float jacobian;    // (1 / 2k) sqrt(g / k): converts S(omega) to the k plane
    float period;      // 2pi / omega

    // gravity is g' (world units) for the dispersion; jacobianGravity is the
    // configured gravity as given, which the Jacobian uses undivided.
    static SpectrumBin Make(float kx, float kz, float gravity, float jacobianGravity, float depth,
                            float loopPeriod);
};

static_assert(sizeof(SpectrumBin) == 40, "spectrum bins are 40-byte records");

class WaveSpectrum {
public:
    struct Settings {
        int type = PHILLIPS;           // WaterModelType
        float windSpeed = 0.0f;        // U
        float fetch = 0.0f;            // F; 0 turns JONSWAP into Pierson-Moskowitz
        float waveDirection = 0.0f;    // theta, radians
        float gravity = 9.81f;         // g', world units
        float phillipsConstant = 0.0025f;
        float piersonMoskowitzConstant = 8.1e-3f;
        float jonswapConstant = 0.045f;
        float reflectionFilter = 0.4f; // weight of waves running against the wind
        float precisionLimit = 1e-9f;  // floor of every spectrum value
        bool confusedSea = false;      // no preferred direction
    };

    explicit WaveSpectrum(const Settings& settings);

    // False for a type outside WaterModelType: every value is then 0.
    bool IsKnownType() const { return known_; }
    int GetEffectiveType() const { return effectiveType_; }

    float Value(const SpectrumBin& bin) const;
    // Deep-water wavelength at the spectrum's peak (world units); 0 without
    // wind or for an unknown type.
    float PeakWavelength() const;

private:
    float Phillips(const SpectrumBin& bin) const;
    float Directional(const SpectrumBin& bin, bool jonswap) const;

    Settings settings_;
    int effectiveType_;
    bool known_ = true;
    // Phillips
    float sinTheta_ = 0.0f, cosTheta_ = 0.0f, invL2_ = 0.0f, smallL2_ = 0.0f, largest_ = 0.0f;
    // Pierson-Moskowitz and JONSWAP
    float alpha_ = 0.0f, peakOmega_ = 0.0f, referenceAngle_ = 0.0f, spreadingScale_ = 0.0f;
};

} // namespace Marova
