#include "FFTCPU.h"

#include "base/LogMessage.h"

#include <HalvanePlatform/Mutex.h>

#include <fftw3.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include "HalfSpectrum.h"
#include "base/ScalarHelpers.h"

namespace Marova {

namespace {

// FFTW's planner is not thread-safe; executing a finished plan is.
Platform::Mutex& PlannerMutex()
{
    static Platform::Mutex mutex;
    return mutex;
}

} // namespace

FFTCPU::~FFTCPU()
{
    Release();
}

void FFTCPU::Release()
{
    if (plan_) {
        Platform::ScopedLock hold(&PlannerMutex());
        fftwf_destroy_plan(plan_);
        plan_ = nullptr;
    }
    for (int i = 0; i < inputCount_; ++i) fftwf_free(inputs_[i]);
    delete[] inputs_;
    inputs_ = nullptr;
    inputCount_ = 0;
    fftwf_free(output_);
    output_ = nullptr;
}

bool FFTCPU::Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment*, bool, bool)
{
    Release();
    nx_ = nx;
    ny_ = ny;
    fieldCount_ = fieldCount;

    // FFTW indexes with int, and the water model's grids are powers of two.
    if (!IsPowerOfTwo(nx) || !IsPowerOfTwo(ny)
        || static_cast<std::uint64_t>(nx) * ny > static_cast<std::uint64_t>(INT_MAX)) {
        LogMessage("Invalid dimensions passed to FFTCPU::Setup; both must be non-zero powers of two.");
        return false;
    }

    // fftwf_complex is layout-compatible with std::complex<float>.
    const HalfSpectrumShape shape{static_cast<int>(ny), static_cast<int>(nx)};
    const int inputCount = fieldCount > 1 ? fieldCount : 1;
    inputs_ = new (std::nothrow) std::complex<float>*[inputCount]();
    if (inputs_) inputCount_ = inputCount;
    for (int i = 0; i < inputCount_; ++i) {
        inputs_[i] = reinterpret_cast<std::complex<float>*>(
            fftwf_alloc_complex(static_cast<std::size_t>(shape.Elements()) + HalfSpectrumSpare()));
        if (!inputs_[i]) inputCount_ = 0;
    }
    if (!inputCount_) {
        LogMessage("Unable to allocate memory for FFTCPU input buffer.");
        return false;
    }
    output_ = fftwf_alloc_real(static_cast<std::size_t>(nx) * ny);
    if (!output_) {
        LogMessage("Unable to allocate memory for FFTCPU output buffer.");
        return false;
    }

    // Estimated, never measured: a measured plan is picked by timing
    // candidates, so on a busy machine another run may pick another, whose
    // roundings differ in every field and show in the pictures (up to 7
    // levels). An estimated one is the same in every run. FFTW hands a plan
    // measured earlier in the process to a later estimate of its size, so the
    // IPP module's transforms (platform/ipp) are estimated too.
    {
        Platform::ScopedLock hold(&PlannerMutex());
        plan_ = fftwf_plan_dft_c2r_2d(shape.rows, shape.columns, reinterpret_cast<fftwf_complex*>(inputs_[0]),
                                      output_, FFTW_ESTIMATE);
    }
    if (!plan_) {
        LogMessage("Unable to create FFTSS plan in FFTCPU::Setup.");
        return false;
    }
    return true;
}

void FFTCPU::Execute(std::complex<float>* input, float* output)
{
    // The plan runs on other arrays with the alignment it was made for; the
    // inputs all come from FFTW's allocator.
    fftwf_complex* in = reinterpret_cast<fftwf_complex*>(input);
    if (fftwf_alignment_of(output) == fftwf_alignment_of(output_)) {
        fftwf_execute_dft_c2r(plan_, in, output);
        return;
    }
    fftwf_execute_dft_c2r(plan_, in, output_);
    std::memcpy(output, output_, sizeof(float) * nx_ * ny_);
}

bool FFTCPU::InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count)
{
    const HalfSpectrumShape shape{static_cast<int>(ny_), static_cast<int>(nx_)};
    // Any spectrum, Hermitian or not: every element of the half becomes the
    // Hermitian part, (X(k) + conj(X(-k))) / 2, whose transform is the real
    // part of the full one.
    if (count <= 0) return true;
    if (!plan_) return false;
    const int halfColumns = shape.HalfColumns();
    std::complex<float>* half = inputs_[0];
    for (int field = 0; field < count; ++field) {
        const std::complex<float>* full = inputs[field];
        auto value = [&shape, full](int r, int c) {
            return full[shape.CentredRow(r) * shape.columns + shape.CentredColumn(c)];
        };
        for (int r = 0; r < shape.rows; ++r) {
            const int mirrorRow = (shape.rows - r) % shape.rows;
            for (int c = 0; c < halfColumns; ++c)
                half[r * halfColumns + c] =
                    0.5f * (value(r, c) + std::conj(value(mirrorRow, (shape.columns - c) % shape.columns)));
        }
        Execute(half, outputs[field]);
    }
    return true;
}

bool FFTCPU::InverseTransform2D(const SpectrumWriter& write, float* const* outputs, int count)
{
    if (count <= 0) return true;
    if (!plan_ || count > inputCount_) return false;
    write(inputs_, count);
    for (int field = 0; field < count; ++field) Execute(inputs_[field], outputs[field]);
    return true;
}

} // namespace Marova
