#include <Marova/FFTCPU.h>

#include <Marova/LogMessage.h>

#include <HalvanePlatform/Mutex.h>

#include <fftw3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <climits>
#include <cstddef>
#include <cstdint>
#include "ScalarHelpers.h"
#include "WidenFloats.h"

namespace Marova {

namespace {

// FFTW's planner is not thread-safe; executing a finished plan is.
Platform::Mutex& PlannerMutex()
{
    static Platform::Mutex mutex;
    return mutex;
}

// Narrows the real parts of one row of complex doubles (interleaved) to
// floats, multiplied by firstSign at even columns and by -firstSign at odd
// ones: the centring sign (-1)^(row + column). Multiplying by +-1 is exact,
// so both paths give the same floats.
void RealPartsAlternating(const double* __restrict source, float* __restrict target, std::size_t columns,
                          double firstSign)
{
    const double even = firstSign;
    const double odd = -firstSign;
    std::size_t c = 0;
#if defined(__SSE2__)
    // Four columns at a time: gather the real parts in pairs, sign, narrow.
    const __m128d signs = _mm_set_pd(odd, even);
    for (; c + 4 <= columns; c += 4) {
        const double* block = source + 2 * c;
        const __m128d low = _mm_unpacklo_pd(_mm_loadu_pd(block), _mm_loadu_pd(block + 2));
        const __m128d high = _mm_unpacklo_pd(_mm_loadu_pd(block + 4), _mm_loadu_pd(block + 6));
        _mm_storeu_ps(target + c, _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(low, signs)),
                                                _mm_cvtpd_ps(_mm_mul_pd(high, signs))));
    }
#endif
    for (; c < columns; ++c) target[c] = static_cast<float>(source[2 * c] * ((c & 1) ? odd : even));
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
        fftw_destroy_plan(plan_);
        plan_ = nullptr;
    }
    fftw_free(buffer_);
    buffer_ = nullptr;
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

    // fftw_complex is layout-compatible with std::complex<double>.
    buffer_ = reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(static_cast<std::size_t>(nx) * ny));
    if (!buffer_) {
        LogMessage("Unable to allocate memory for FFTCPU input buffer.");
        return false;
    }

    // Measured once here and reused every frame: far faster to run than an
    // estimated plan. Measuring overwrites the buffer, which holds nothing
    // yet.
    {
        Platform::ScopedLock hold(&PlannerMutex());
        plan_ = fftw_plan_dft_2d(static_cast<int>(ny), static_cast<int>(nx),
                                 reinterpret_cast<fftw_complex*>(buffer_), reinterpret_cast<fftw_complex*>(buffer_),
                                 FFTW_BACKWARD, FFTW_MEASURE);
    }
    if (!plan_) {
        LogMessage("Unable to create FFTSS plan in FFTCPU::Setup.");
        return false;
    }
    return true;
}

bool FFTCPU::InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count)
{
    const SpectrumWriter widen = [inputs](int field, std::complex<double>* buffer, std::size_t begin,
                                          std::size_t end) {
        WidenFloats(reinterpret_cast<const float*>(inputs[field] + begin), reinterpret_cast<double*>(buffer + begin),
                    2 * (end - begin));
    };
    return InverseTransform2D(widen, outputs, count);
}

bool FFTCPU::InverseTransform2D(const SpectrumWriter& write, float* const* outputs, int count)
{
    if (count <= 0) return true;
    if (!plan_) return false;

    // Rows are read and rewritten in bands small enough to stay in cache
    // between the two.
    constexpr std::uint32_t kBandRows = 8;
    const double* const values = reinterpret_cast<const double*>(buffer_);
    write(0, buffer_, 0, static_cast<std::size_t>(nx_) * ny_);
    for (int field = 0; field < count; ++field) {
        fftw_execute(plan_);

        // The spectrum is centred on the middle of the grid, so the spatial
        // field alternates in sign: (-1)^(row + column) undoes it.
        float* output = outputs[field];
        for (std::uint32_t band = 0; band < ny_; band += kBandRows) {
            const std::uint32_t bandEnd = band + kBandRows < ny_ ? band + kBandRows : ny_;
            for (std::uint32_t row = band; row < bandEnd; ++row) {
                const std::size_t rowStart = static_cast<std::size_t>(row) * nx_;
                RealPartsAlternating(values + 2 * rowStart, output + rowStart, nx_, (row & 1u) ? -1.0 : 1.0);
            }
            if (field + 1 < count)
                write(field + 1, buffer_, static_cast<std::size_t>(band) * nx_, static_cast<std::size_t>(bandEnd) * nx_);
        }
    }
    return true;
}

} // namespace Marova
