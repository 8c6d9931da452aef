#include <Marova/FFTCPU.h>

#include <Marova/Allocator.h>
#include <Marova/LogMessage.h>

#include <Platform/Mutex.h>

#include <fftw3.h>

#include <climits>
#include <cstdint>

namespace Marova {

namespace {

// FFTW's planner is not thread-safe; executing a finished plan is.
Platform::Mutex& PlannerMutex()
{
    static Platform::Mutex mutex;
    return mutex;
}

bool IsPowerOfTwo(unsigned int value)
{
    return value != 0 && (value & (value - 1)) == 0;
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
    GetAllocator()->Free(input_);
    GetAllocator()->Free(output_);
    input_ = nullptr;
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

    const std::size_t bytes = static_cast<std::size_t>(nx) * ny * sizeof(std::complex<double>);
    input_ = static_cast<std::complex<double>*>(GetAllocator()->Allocate(bytes));
    if (!input_) LogMessage("Unable to allocate memory for FFTCPU input buffer.");
    output_ = static_cast<std::complex<double>*>(GetAllocator()->Allocate(bytes));
    if (!output_) LogMessage("Unable to allocate memory for FFTCPU output buffer.");
    if (!input_ || !output_) return false;

    // Measured once here and reused every frame: far faster to run than an
    // estimated plan. Measuring overwrites both buffers, which hold nothing
    // yet.
    {
        Platform::ScopedLock hold(&PlannerMutex());
        plan_ = fftw_plan_dft_2d(static_cast<int>(ny), static_cast<int>(nx),
                                 reinterpret_cast<fftw_complex*>(input_), reinterpret_cast<fftw_complex*>(output_),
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
    if (count <= 0) return true;
    if (!plan_) return false;

    const std::size_t size = static_cast<std::size_t>(nx_) * ny_;
    for (int field = 0; field < count; ++field) {
        const std::complex<float>* input = inputs[field];
        for (std::size_t i = 0; i < size; ++i) input_[i] = std::complex<double>(input[i]);

        fftw_execute(plan_);

        // The spectrum is centred on the middle of the grid, so the spatial
        // field alternates in sign: (-1)^(row + column) undoes it.
        float* output = outputs[field];
        for (std::uint32_t row = 0; row < ny_; ++row) {
            const std::size_t rowStart = static_cast<std::size_t>(row) * nx_;
            for (std::uint32_t column = 0; column < nx_; ++column) {
                const double value = output_[rowStart + column].real();
                output[rowStart + column] = static_cast<float>(((row + column) & 1u) ? -value : value);
            }
        }
    }
    return true;
}

} // namespace Marova
