#include "FFTIPPImpl.h"

#include <HalvanePlatform/ModuleLoader.h>

#include <omp.h>

#include <cstdint>
#include <new>

namespace Marova {

namespace {

// The exact base-2 logarithm of a power of two; -1 for anything else.
int Order(unsigned int n)
{
    if (n == 0 || (n & (n - 1)) != 0) return -1;
    int order = 0;
    while ((1u << order) != n) ++order;
    return order;
}

// Fields at least this large have their signs flipped by all the OpenMP
// threads; below it waking the team costs more than the loop (far more on
// a busy machine, where the join waits for a descheduled thread).
constexpr std::size_t kParallelCells = std::size_t(1) << 20;

// The OpenMP run time stays for the process, from this module's load on: it
// keeps its worker threads after a parallel loop (unloading it would pull the
// code from under them) and the settings it allocates as it loads.
const bool openMPKept = Platform::KeepModuleLoaded(reinterpret_cast<const void*>(&omp_get_max_threads));

// (-1)^(x + y) over an nx by ny field. The columns are split statically
// over the threads; each walks its own from row 0 down, a row's stretch at
// a time, so every thread reads memory in order.
void FlipCentringSigns(float* field, unsigned int nx, unsigned int ny)
{
    const std::size_t cells = static_cast<std::size_t>(nx) * ny;
#pragma omp parallel if (cells >= kParallelCells)
    {
        const unsigned int threads = static_cast<unsigned int>(omp_get_num_threads());
        const unsigned int thread = static_cast<unsigned int>(omp_get_thread_num());
        const unsigned int first = static_cast<unsigned int>(std::uint64_t(nx) * thread / threads);
        const unsigned int last = static_cast<unsigned int>(std::uint64_t(nx) * (thread + 1) / threads);
        for (unsigned int y = 0; y < ny; ++y) {
            float* row = field + static_cast<std::size_t>(y) * nx;
            for (unsigned int x = ((first + y) & 1) ? first : first + 1; x < last; x += 2) row[x] = -row[x];
        }
    }
}

} // namespace

void FFTIPPImpl::Cleanup()
{
    ippFree(spec_);
    ippFree(initBuffer_);
    spec_ = nullptr;
    initBuffer_ = nullptr;
    work_.reset();
    pack_.reset();
}

bool FFTIPPImpl::Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader*)
{
    nx_ = nx;
    ny_ = ny;
    fieldCount_ = fieldCount;
    // Exact orders: a size that is not a power of two would be transformed
    // at a smaller size over the full rows.
    const int orderX = Order(nx), orderY = Order(ny);
    if (orderX < 0 || orderY < 0) return false;

    if (!openMPKept) return false;

    int specSize = 0, initSize = 0, workSize = 0;
    if (ippiFFTGetSize_R_32f(orderX, orderY, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &specSize, &initSize,
                             &workSize) != ippStsNoErr)
        return false;
    spec_ = static_cast<IppiFFTSpec_R_32f*>(ippMalloc(specSize));
    if (!spec_) return false;
    if (initSize != 0) {
        initBuffer_ = static_cast<Ipp8u*>(ippMalloc(initSize));
        if (!initBuffer_) return false;
    }
    if (ippiFFTInit_R_32f(orderX, orderY, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, spec_, initBuffer_) != ippStsNoErr)
        return false;
    work_.reset(new (std::nothrow) Ipp8u[workSize]);
    pack_.reset(new (std::nothrow) Ipp32f[static_cast<std::size_t>(nx) * ny]);
    return work_ && pack_;
}

bool FFTIPPImpl::InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count)
{
    if (count > 0 && !spec_) return false;
    const int halfRowBytes = static_cast<int>(sizeof(Ipp32fc) * (nx_ / 2 + 1));
    const int rowBytes = static_cast<int>(sizeof(Ipp32f) * nx_);
    const IppiSize size{static_cast<int>(nx_), static_cast<int>(ny_)};
    for (int i = 0; i < count; ++i) {
        if (ippiCplxExtendToPack_32fc32f_C1R(reinterpret_cast<const Ipp32fc*>(inputs[i]), halfRowBytes, size,
                                             pack_.get(), rowBytes) != ippStsNoErr)
            return false;
        if (ippiFFTInv_PackToR_32f_C1R(pack_.get(), rowBytes, outputs[i], rowBytes, spec_, work_.get()) !=
            ippStsNoErr)
            return false;
        FlipCentringSigns(outputs[i], nx_, ny_);
    }
    return true;
}

} // namespace Marova
