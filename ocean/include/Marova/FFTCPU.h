#pragma once
// The back-end that always works: a batch of unnormalised inverse 2-D complex
// transforms in double precision on the CPU (FFTW), returning real fields
// with the centring sign applied. The plan and buffers are made once in
// Setup and reused every frame.
#include <Marova/FFT.h>

#include <complex>
#include <cstddef>
#include <functional>

struct fftw_plan_s;


namespace Marova {

class FFTCPU : public FFT {
public:
    FFTCPU() = default;
    ~FFTCPU() override;

    // Allocates the buffers and plans an nx by ny transform; the remaining
    // arguments are not used. A second Setup replaces the first.
    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
               bool directUpload) override;

    // Each input: nx * ny complex floats, row after row (ny rows of nx).
    // Each output: nx * ny floats. False when Setup has not succeeded.
    bool InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count) override;

    // Puts values [begin, end) of spectrum number field at the same places
    // of the transform's buffer: nx * ny complex doubles, row after row.
    using SpectrumWriter =
        std::function<void(int field, std::complex<double>* buffer, std::size_t begin, std::size_t end)>;
    // The same transforms, each spectrum written straight into the buffer:
    // a caller that computes its spectra each frame saves storing them as
    // floats and widening them here. The next field's rows are written as
    // soon as this field's results have been read from them.
    bool InverseTransform2D(const SpectrumWriter& write, float* const* outputs, int count);

    bool IsHalfSpectrum() override { return false; }
    const char* GetName() override { return "CPU-based FFTSS library"; }
    void GetSprayPoints(SprayPointVector&, bool) override {}

private:
    void Release();

    // nx * ny complex values, transformed in place: one buffer keeps a
    // large grid's working set in cache. From FFTW's own allocator, whose
    // SIMD alignment the measured plan relies on; a SpectrumWriter sees it
    // only during its call.
    std::complex<double>* buffer_ = nullptr;
    fftw_plan_s* plan_ = nullptr;
};

} // namespace Marova
