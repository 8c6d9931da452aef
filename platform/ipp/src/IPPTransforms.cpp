#include <HalvanePlatform/IPPTransforms.h>

#include <HalvanePlatform/Mutex.h>

#include <fftw3.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

struct IppiFFTSpec_R_32f {
    std::uint32_t tag;  // kSpecTag once built
    int orderX;
    int orderY;
    fftwf_plan plan;    // from the process-wide table below
};

namespace {

constexpr std::uint32_t kSpecTag = 0x52464654u; // "TFFR"
constexpr std::size_t kAlignment = 64;
// Orders above this would overflow the int sizes of the interface.
constexpr int kMaximumOrder = 14;

// FFTW's planner is not thread-safe; running a finished plan is.
Platform::Mutex& PlannerMutex()
{
    static Platform::Mutex mutex;
    return mutex;
}

// One plan per size for the process: transform setups only point at them, so
// a setup's memory can be freed like any block. The plans go with the
// process (or with the module this layer is linked into). They are estimated,
// never measured: measuring times candidate plans, so on a busy machine two
// runs may pick different ones, whose roundings differ in every transform.
// (FFTW would also hand a measured plan to any later estimate of that size.)
class PlanTable {
public:
    ~PlanTable()
    {
        Platform::ScopedLock hold(&PlannerMutex());
        for (auto& entry : plans_) fftwf_destroy_plan(entry.second);
    }

    // The inverse real transform of a (1 << orderX) by (1 << orderY) image,
    // out of place between arrays aligned as fftwf_malloc aligns them; null
    // when FFTW cannot plan it.
    fftwf_plan Find(int orderX, int orderY)
    {
        Platform::ScopedLock hold(&PlannerMutex());
        fftwf_plan& plan = plans_[{orderX, orderY}];
        if (plan) return plan;
        const int width = 1 << orderX, height = 1 << orderY;
        fftwf_complex* in = fftwf_alloc_complex(static_cast<std::size_t>(height) * (width / 2 + 1));
        float* out = fftwf_alloc_real(static_cast<std::size_t>(width) * height);
        if (in && out) plan = fftwf_plan_dft_c2r_2d(height, width, in, out, FFTW_ESTIMATE);
        fftwf_free(in);
        fftwf_free(out);
        return plan;
    }

private:
    std::map<std::pair<int, int>, fftwf_plan> plans_;
};

PlanTable& Plans()
{
    static PlanTable table;
    return table;
}

bool ValidOrders(int orderX, int orderY)
{
    return orderX >= 1 && orderY >= 1 && orderX <= kMaximumOrder && orderY <= kMaximumOrder;
}

std::size_t HalfSpectrumBytes(int width, int height)
{
    return sizeof(fftwf_complex) * static_cast<std::size_t>(height) * (width / 2 + 1);
}

std::size_t RoundUp(std::size_t bytes)
{
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

template <typename T>
T* Row(T* base, int step, int row)
{
    using Byte = typename std::conditional<std::is_const<T>::value, const unsigned char, unsigned char>::type;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<std::ptrdiff_t>(step) * row);
}

bool IsEvenSize(IppiSize size)
{
    return size.width >= 2 && size.height >= 2 && size.width % 2 == 0 && size.height % 2 == 0;
}

} // namespace

void* ippMalloc(int len)
{
    if (len <= 0) return nullptr;
    const std::size_t bytes = RoundUp(static_cast<std::size_t>(len));
    return std::aligned_alloc(kAlignment, bytes);
}

void ippFree(void* ptr)
{
    std::free(ptr);
}

IppStatus ippiFFTGetSize_R_32f(int orderX, int orderY, int flag, IppHintAlgorithm, int* pSizeSpec, int* pSizeInit,
                               int* pSizeBuf)
{
    if (!pSizeSpec || !pSizeInit || !pSizeBuf) return ippStsNullPtrErr;
    if (!ValidOrders(orderX, orderY)) return ippStsFftOrderErr;
    if (flag != IPP_FFT_NODIV_BY_ANY) return ippStsFftFlagErr;
    const int width = 1 << orderX, height = 1 << orderY;
    // The work buffer holds the unpacked half spectrum and, for outputs the
    // plan cannot write directly, a real image; plus room to align both.
    const std::size_t work = kAlignment + RoundUp(HalfSpectrumBytes(width, height)) +
                             sizeof(float) * static_cast<std::size_t>(width) * height;
    *pSizeSpec = static_cast<int>(sizeof(IppiFFTSpec_R_32f));
    *pSizeInit = 0;
    *pSizeBuf = static_cast<int>(work);
    return ippStsNoErr;
}

IppStatus ippiFFTInit_R_32f(int orderX, int orderY, int flag, IppHintAlgorithm, IppiFFTSpec_R_32f* pSpec, Ipp8u*)
{
    if (!pSpec) return ippStsNullPtrErr;
    if (!ValidOrders(orderX, orderY)) return ippStsFftOrderErr;
    if (flag != IPP_FFT_NODIV_BY_ANY) return ippStsFftFlagErr;
    const fftwf_plan plan = Plans().Find(orderX, orderY);
    if (!plan) return ippStsMemAllocErr;
    *pSpec = IppiFFTSpec_R_32f{kSpecTag, orderX, orderY, plan};
    return ippStsNoErr;
}

IppStatus ippiCplxExtendToPack_32fc32f_C1R(const Ipp32fc* pSrc, int srcStep, IppiSize roiSize, Ipp32f* pDst,
                                          int dstStep)
{
    if (!pSrc || !pDst) return ippStsNullPtrErr;
    if (!IsEvenSize(roiSize)) return ippStsSizeErr;
    const int width = roiSize.width, height = roiSize.height;
    if (srcStep < static_cast<int>(sizeof(Ipp32fc)) * (width / 2 + 1) || dstStep < static_cast<int>(sizeof(Ipp32f)) * width)
        return ippStsStepErr;

    for (int v = 0; v < height; ++v) {
        const Ipp32fc* source = Row(pSrc, srcStep, v);
        Ipp32f* target = Row(pDst, dstStep, v);
        std::memcpy(target + 1, source + 1, sizeof(Ipp32fc) * (width / 2 - 1));
    }
    // The self-mirrored columns go down the rows, as far as their symmetry.
    for (const int u : {0, width / 2}) {
        const int column = u == 0 ? 0 : width - 1;
        Row(pDst, dstStep, 0)[column] = Row(pSrc, srcStep, 0)[u].re;
        for (int m = 1; m < height / 2; ++m) {
            Row(pDst, dstStep, 2 * m - 1)[column] = Row(pSrc, srcStep, m)[u].re;
            Row(pDst, dstStep, 2 * m)[column] = Row(pSrc, srcStep, m)[u].im;
        }
        Row(pDst, dstStep, height - 1)[column] = Row(pSrc, srcStep, height / 2)[u].re;
    }
    return ippStsNoErr;
}

IppStatus ippiFFTInv_PackToR_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                     const IppiFFTSpec_R_32f* pSpec, Ipp8u* pBuffer)
{
    if (!pSrc || !pDst || !pSpec || !pBuffer) return ippStsNullPtrErr;
    if (pSpec->tag != kSpecTag) return ippStsContextMatchErr;
    const int width = 1 << pSpec->orderX, height = 1 << pSpec->orderY;
    const int rowBytes = static_cast<int>(sizeof(Ipp32f)) * width;
    if (srcStep < rowBytes || dstStep < rowBytes) return ippStsStepErr;

    // The work buffer, aligned as the plans were made.
    unsigned char* work = pBuffer + (kAlignment - reinterpret_cast<std::uintptr_t>(pBuffer) % kAlignment) % kAlignment;
    auto* spectrum = reinterpret_cast<Ipp32fc*>(work);
    auto* image = reinterpret_cast<float*>(work + RoundUp(HalfSpectrumBytes(width, height)));
    const int columns = width / 2 + 1;

    for (int v = 0; v < height; ++v)
        std::memcpy(spectrum + v * columns + 1, Row(pSrc, srcStep, v) + 1, sizeof(Ipp32fc) * (width / 2 - 1));
    for (const int u : {0, width / 2}) {
        const int column = u == 0 ? 0 : width - 1;
        auto packed = [&](int row) { return Row(pSrc, srcStep, row)[column]; };
        spectrum[u] = {packed(0), 0.0f};
        for (int m = 1; m < height / 2; ++m) {
            spectrum[m * columns + u] = {packed(2 * m - 1), packed(2 * m)};
            spectrum[(height - m) * columns + u] = {packed(2 * m - 1), -packed(2 * m)};
        }
        spectrum[(height / 2) * columns + u] = {packed(height - 1), 0.0f};
    }

    // Straight into the image when it is laid out as planned, else through
    // the work buffer.
    const bool direct = dstStep == rowBytes && fftwf_alignment_of(pDst) == 0;
    float* target = direct ? pDst : image;
    fftwf_execute_dft_c2r(pSpec->plan, reinterpret_cast<fftwf_complex*>(spectrum), target);
    if (!direct)
        for (int y = 0; y < height; ++y) std::memcpy(Row(pDst, dstStep, y), image + y * width, rowBytes);
    return ippStsNoErr;
}
