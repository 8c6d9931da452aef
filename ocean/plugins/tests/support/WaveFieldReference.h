#pragma once
// The wave-field step of the GPU plug-ins computed on the CPU, from the same
// per-value arithmetic (WaveFieldMath.h) and dispersion table, with FFTW's
// single-precision complex transforms: what every kernel of every module is
// checked against.
#include <complex>
#include <vector>

namespace MarovaPluginTest {

struct WaveFieldInputs {
    int nx = 64;
    int ny = 64;
    float sizeX = 1024.0f;   // patch size, world units
    float sizeY = 1024.0f;
    float gravity = 9.81f;   // world units
    float depth = 1000.0f;
    float loopPeriod = 0.0f;
    float time = 0.0f;
    float choppiness = 1.0f;
    std::vector<std::complex<float>> h0; // (nx + 1) * (ny + 1)
};

struct WaveField {
    std::vector<float> height, dx, dz;    // nx * ny each
    std::vector<float> displacement;      // four floats a texel
    std::vector<float> slopeFoam;         // four floats a texel
    std::vector<float> foam;
};

WaveField ComputeWaveField(const WaveFieldInputs& inputs);

// How far a slope-foam texel computed elsewhere in single precision may lie
// from the reference's: the slopes and foam divide by the spans between the
// displaced neighbours, so cells where the surface nearly folds (short
// spans) magnify the rounding of the fields.
float SlopeFoamTolerance(const WaveField& field, const WaveFieldInputs& inputs, int x, int y);

// A seeded random initial spectrum whose amplitudes fall off with the wave
// number like a sea's, so the displaced surface rarely folds, with a little
// energy on the Nyquist lines too.
std::vector<std::complex<float>> RandomSpectrum(int nx, int ny, float sizeX, float sizeY, unsigned seed);

} // namespace MarovaPluginTest
