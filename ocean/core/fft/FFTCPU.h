#pragma once
// The back-end that always works: a batch of unnormalised inverse 2-D
// transforms on the CPU (FFTW) returning real fields with the centring sign
// applied. The fields are real, so each runs as a single-precision
// complex-to-real transform of half the spectrum, which gives the real part of
// the full complex transform to float precision. The plan and buffers are
// made once in Setup and reused every frame.
#include "FFT.h"

#include <complex>
#include <functional>

struct fftwf_plan_s;

namespace Marova {

class FFTCPU : public FFT {
public:
    FFTCPU() = default;
    ~FFTCPU() override;

    // Allocates the buffers and plans an nx by ny transform; the remaining
    // arguments are not used. A second Setup replaces the first.
    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
               bool directUpload) override;

    // Each input: nx * ny complex floats, row after row (ny rows of nx), the
    // whole centred spectrum. Each output: nx * ny floats, the real part of
    // its transform with the centring sign. False when Setup has not
    // succeeded.
    bool InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count) override;

    // Fills the transforms' inputs, count of them, each with one field's half
    // spectrum (ny rows of nx/2 + 1 complex floats, Hermitian parts taken):
    // the spectrum a real-output transform turns into the field. Each input
    // has room for HalfSpectrumSpare() further values past the half spectrum,
    // which the transform does not read.
    using SpectrumWriter = std::function<void(std::complex<float>* const* halfSpectra, int count)>;
    // The same transforms, the half spectra written straight into the
    // transforms' inputs in one pass by a caller that computes its spectra
    // each frame. count is at most Setup's field count.
    bool InverseTransform2D(const SpectrumWriter& write, float* const* outputs, int count);
    int HalfSpectrumSpare() const { return static_cast<int>(nx_); }

    bool IsHalfSpectrum() override { return false; }
    const char* GetName() override { return "CPU-based FFTSS library"; }
    void GetSprayPoints(SprayPointVector&, bool) override {}

private:
    void Release();
    // Transforms input into output, or through the output buffer when FFTW
    // cannot write output directly. The transform overwrites its input.
    void Execute(std::complex<float>* input, float* output);

    // From FFTW's own allocator, whose SIMD alignment the plan relies on:
    // one half spectrum per field (at least one) and a field-sized output
    // for callers whose arrays are aligned otherwise.
    std::complex<float>** inputs_ = nullptr;
    int inputCount_ = 0;
    float* output_ = nullptr;
    fftwf_plan_s* plan_ = nullptr;
};

} // namespace Marova
