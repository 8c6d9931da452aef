// The IPP-style inverse real transform over FFTW: packing a half spectrum,
// transforming it back into the image it came from, and refusing bad input.
#include <HalvanePlatform/IPPTransforms.h>

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

int Order(int size)
{
    int order = 0;
    while ((1 << order) < size) ++order;
    return order;
}

// A transform setup and work buffer for one size, through the layer's calls.
struct Transform {
    Transform(int width, int height) : width(width), height(height)
    {
        int specSize = 0, initSize = 0, bufferSize = 0;
        EXPECT_EQ(ippiFFTGetSize_R_32f(Order(width), Order(height), IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &specSize,
                                       &initSize, &bufferSize),
                  ippStsNoErr);
        spec = static_cast<IppiFFTSpec_R_32f*>(ippMalloc(specSize));
        buffer = static_cast<Ipp8u*>(ippMalloc(bufferSize));
        EXPECT_EQ(initSize, 0);
        EXPECT_EQ(ippiFFTInit_R_32f(Order(width), Order(height), IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, spec, nullptr),
                  ippStsNoErr);
    }
    ~Transform()
    {
        ippFree(spec);
        ippFree(buffer);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    int width, height;
    IppiFFTSpec_R_32f* spec = nullptr;
    Ipp8u* buffer = nullptr;
};

std::vector<float> RandomImage(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> image(static_cast<std::size_t>(width) * height);
    for (float& v : image) v = value(random);
    return image;
}

// The half spectrum of a real image (FFTW's forward transform), rows of
// width / 2 + 1 values.
std::vector<Ipp32fc> HalfSpectrum(std::vector<float> image, int width, int height)
{
    std::vector<Ipp32fc> spectrum(static_cast<std::size_t>(height) * (width / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_2d(height, width, image.data(),
                                            reinterpret_cast<fftwf_complex*>(spectrum.data()), FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    return spectrum;
}

// Packs a half spectrum (rows srcPitch values apart) into a pack with rows
// packPitch floats apart, transforms it into an image with rows outPitch
// floats apart starting outOffset floats into the buffer, and returns the
// image without its padding.
std::vector<float> PackAndInvert(const Transform& transform, const std::vector<Ipp32fc>& half, int outPitch,
                                 int outOffset)
{
    const int width = transform.width, height = transform.height;
    std::vector<float> pack(static_cast<std::size_t>(width) * height);
    EXPECT_EQ(ippiCplxExtendToPack_32fc32f_C1R(half.data(), 8 * (width / 2 + 1), IppiSize{width, height}, pack.data(),
                                               4 * width),
              ippStsNoErr);
    const std::vector<float> packCopy = pack;
    std::vector<float> out(static_cast<std::size_t>(outPitch) * height + outOffset, -99.0f);
    EXPECT_EQ(ippiFFTInv_PackToR_32f_C1R(pack.data(), 4 * width, out.data() + outOffset, 4 * outPitch,
                                         transform.spec, transform.buffer),
              ippStsNoErr);
    EXPECT_EQ(pack, packCopy) << "the source is not changed";
    std::vector<float> image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.push_back(out[outOffset + y * outPitch + x]);
    for (int y = 0; y < height; ++y)
        for (int x = width; x < outPitch; ++x) EXPECT_EQ(out[outOffset + y * outPitch + x], -99.0f) << "padding kept";
    return image;
}

// What FFTW has planned in the process so far.
std::string Wisdom()
{
    char* text = fftwf_export_wisdom_to_string();
    const std::string wisdom = text ? text : "";
    std::free(text);
    return wisdom;
}

} // namespace

TEST(IPPTransforms, PackedInverseRestoresTheImageTimesItsSize)
{
    struct Case {
        int width, height, outPitch, outOffset;
    };
    // Square and oblong; straight into the output, or through the work buffer
    // for padded rows and for an output not aligned as the plan was made.
    for (const Case c : {Case{64, 64, 64, 0}, Case{16, 8, 16, 1}, Case{8, 32, 11, 0}, Case{2, 2, 2, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Transform transform(c.width, c.height);
        const std::vector<float> image = RandomImage(c.width, c.height, 7);
        const std::vector<float> restored =
            PackAndInvert(transform, HalfSpectrum(image, c.width, c.height), c.outPitch, c.outOffset);
        const float size = static_cast<float>(c.width * c.height);
        for (std::size_t i = 0; i < image.size(); ++i) ASSERT_NEAR(restored[i], size * image[i], 1e-4f * size) << i;
    }
}

TEST(IPPTransforms, OneWaveComesOutAsItsCosine)
{
    // X(3, 2) = 1 + 2i and its mirror: the image 2 Re((1 + 2i) e^(2 pi i (3x/16 + 2y/8))).
    const int width = 16, height = 8;
    const Transform transform(width, height);
    std::vector<Ipp32fc> half(static_cast<std::size_t>(height) * (width / 2 + 1), Ipp32fc{0.0f, 0.0f});
    half[2 * (width / 2 + 1) + 3] = {1.0f, 2.0f};
    const std::vector<float> image = PackAndInvert(transform, half, width, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double phase = 2.0 * M_PI * (3.0 * x / width + 2.0 * y / height);
            ASSERT_NEAR(image[y * width + x], 2.0 * (std::cos(phase) - 2.0 * std::sin(phase)), 1e-5) << x << "," << y;
        }
    }
}

TEST(IPPTransforms, OnlyTheSymmetricPartOfTheSelfMirroredColumnsIsKept)
{
    const int width = 8, height = 8, columns = width / 2 + 1;
    const Transform transform(width, height);
    const std::vector<Ipp32fc> half = HalfSpectrum(RandomImage(width, height, 3), width, height);
    const std::vector<float> expected = PackAndInvert(transform, half, width, 0);

    // Rows below the middle of columns 0 and width/2, and the imaginary
    // parts at the four self-conjugate points, are not part of the pack.
    std::vector<Ipp32fc> changed = half;
    for (const int u : {0, width / 2}) {
        for (int v = height / 2 + 1; v < height; ++v) changed[v * columns + u] = {5.0f, -7.0f};
        changed[u].im = 3.0f;
        changed[(height / 2) * columns + u].im = -4.0f;
    }
    EXPECT_EQ(PackAndInvert(transform, changed, width, 0), expected);
}

TEST(IPPTransforms, PlansAsFFTWEstimatesThemTimingNothing)
{
    // A measured plan is picked by timing its candidates: on a busy machine
    // another run may pick another, and every transform rounds otherwise.
    // No other test here plans 128 x 32 (plans are made once per size).
    const int width = 128, height = 32;
    fftwf_forget_wisdom();
    {
        const Transform transform(width, height);
    }
    const std::string planned = Wisdom();
    fftwf_forget_wisdom();
    fftwf_complex* in = fftwf_alloc_complex(static_cast<std::size_t>(height) * (width / 2 + 1));
    float* out = fftwf_alloc_real(static_cast<std::size_t>(width) * height);
    fftwf_destroy_plan(fftwf_plan_dft_c2r_2d(height, width, in, out, FFTW_ESTIMATE));
    fftwf_free(in);
    fftwf_free(out);
    EXPECT_FALSE(planned.empty());
    EXPECT_EQ(planned, Wisdom());
}

TEST(IPPTransforms, BadArgumentsAreRefused)
{
    int spec = 0, init = 0, buffer = 0;
    EXPECT_EQ(ippiFFTGetSize_R_32f(0, 4, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &spec, &init, &buffer),
              ippStsFftOrderErr);
    EXPECT_EQ(ippiFFTGetSize_R_32f(4, 15, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, &spec, &init, &buffer),
              ippStsFftOrderErr);
    EXPECT_EQ(ippiFFTGetSize_R_32f(4, 4, 1, ippAlgHintFast, &spec, &init, &buffer), ippStsFftFlagErr);
    EXPECT_EQ(ippiFFTGetSize_R_32f(4, 4, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, nullptr, &init, &buffer),
              ippStsNullPtrErr);
    EXPECT_EQ(ippiFFTInit_R_32f(4, 4, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast, nullptr, nullptr), ippStsNullPtrErr);

    const Transform transform(8, 4);
    std::vector<Ipp32fc> half(4 * 5);
    std::vector<float> pack(32), out(32);
    EXPECT_EQ(ippiCplxExtendToPack_32fc32f_C1R(half.data(), 40, IppiSize{7, 4}, pack.data(), 32), ippStsSizeErr);
    EXPECT_EQ(ippiCplxExtendToPack_32fc32f_C1R(half.data(), 32, IppiSize{8, 4}, pack.data(), 32), ippStsStepErr);
    EXPECT_EQ(ippiCplxExtendToPack_32fc32f_C1R(half.data(), 40, IppiSize{8, 4}, pack.data(), 28), ippStsStepErr);
    EXPECT_EQ(ippiCplxExtendToPack_32fc32f_C1R(nullptr, 40, IppiSize{8, 4}, pack.data(), 32), ippStsNullPtrErr);
    EXPECT_EQ(ippiFFTInv_PackToR_32f_C1R(pack.data(), 32, out.data(), 28, transform.spec, transform.buffer),
              ippStsStepErr);
    EXPECT_EQ(ippiFFTInv_PackToR_32f_C1R(pack.data(), 32, out.data(), 32, transform.spec, nullptr),
              ippStsNullPtrErr);
    // A block that never went through the set-up is not taken for one.
    std::vector<std::uint64_t> notASpec(8, 0);
    EXPECT_EQ(ippiFFTInv_PackToR_32f_C1R(pack.data(), 32, out.data(), 32,
                                         reinterpret_cast<IppiFFTSpec_R_32f*>(notASpec.data()), transform.buffer),
              ippStsContextMatchErr);

    EXPECT_EQ(ippMalloc(0), nullptr);
    void* block = ippMalloc(3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    ippFree(block);
    ippFree(nullptr);
}

TEST(IPPTransforms, SetUpFromSeveralThreadsAtOnce)
{
    // The planner runs under one lock; each thread's transform must still be
    // its own size's. (The test's own forward transforms are planned here,
    // outside the threads.)
    constexpr int kThreads = 6;
    std::vector<std::vector<float>> images;
    std::vector<std::vector<Ipp32fc>> spectra;
    for (int t = 0; t < kThreads; ++t) {
        const int size = 16 << (t % 3);
        images.push_back(RandomImage(size, size, t));
        spectra.push_back(HalfSpectrum(images.back(), size, size));
    }
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &images, &spectra, &failures] {
            const int size = 16 << (t % 3);
            const Transform transform(size, size);
            const std::vector<float> restored = PackAndInvert(transform, spectra[t], size, 0);
            for (std::size_t i = 0; i < restored.size(); ++i)
                if (std::fabs(restored[i] - size * size * images[t][i]) > 1e-3f * size * size) ++failures[t];
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}
