/*
 * Checks the CPU back end's inverse 2D transform against answers obtained independently: a slow
 * direct sum, closed forms, and a plan made with FFTW itself. In the transform tests, Setup fixes
 * the grid and the number of fields, then InverseTransform2D takes arrays of pointers, one per
 * field, to row-major grids of nx * ny elements. Both parameterised suites draw their grids from
 * Size, one with sizes to accept and one with sizes to refuse. FFTW's wisdom is global to the
 * process, so the planning test clears it before each comparison.
 */
#include "fft/FFTCPU.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Marova;

namespace {

using Spectrum = std::vector<std::complex<float>>;

// The inverse DFT straight from its definition (unnormalised, exponent +i),
// with the centring sign (-1)^(row + column).
std::vector<double> DirectInverse(const Spectrum& input, unsigned nx, unsigned ny)
{
    const double pi = std::acos(-1.0);
    std::vector<double> result(nx * ny);
    for (unsigned r = 0; r < ny; ++r)
        for (unsigned c = 0; c < nx; ++c) {
            // Each output element sums over the whole spectrum, so the cost grows with the square
            // of nx * ny; the test grids are small enough for that. Working in double keeps
            // rounding here far below the tolerances used on the float results.
            std::complex<double> sum = 0.0;
            for (unsigned k = 0; k < ny; ++k)
                for (unsigned l = 0; l < nx; ++l) {
                    const double angle = 2.0 * pi * (double(k * r) / ny + double(l * c) / nx);
                    sum += std::complex<double>(input[k * nx + l]) * std::polar(1.0, angle);
                }
            // Keeping the real part amounts to transforming the Hermitian part of the spectrum, so
            // inputs need no symmetry. The sign is +1 at (0, 0) and (1, 1), and -1 at (0, 1).
            result[r * nx + c] = ((r + c) % 2 ? -1.0 : 1.0) * sum.real();
        }
    return result;
}

// A reproducible spectrum that differs per seed.
Spectrum MakeSpectrum(unsigned nx, unsigned ny, int seed)
{
    Spectrum spectrum(nx * ny);
    // No Hermitian symmetry is imposed: with seed 0, element 0 is (0, 1), an imaginary mean that
    // must vanish from the real output.
    for (unsigned i = 0; i < spectrum.size(); ++i)
        spectrum[i] = {float(std::sin(0.7 * i + seed)), float(std::cos(1.3 * i * (seed + 1)))};
    return spectrum;
}

struct Size {
    unsigned nx, ny;
};

// What FFTW has planned in the process so far.
std::string Wisdom()
{
    // FFTW passes ownership of the string to the caller, hence the free below. A null result is
    // turned into an empty string.
    char* text = fftwf_export_wisdom_to_string();
    const std::string wisdom = text ? text : "";
    std::free(text);
    return wisdom;
}

class FFTCPUSizes : public testing::TestWithParam<Size> {};

// The centre coefficient alone transforms to exp(i * pi * (r + c)), which is (-1)^(r + c), and the
// centring sign cancels it to 1. On an 8x8 grid it sits at index 4 * 8 + 4 = 36.
TEST_P(FFTCPUSizes, SingleCentreCoefficientGivesOnesEverywhere)
{
    const auto [nx, ny] = GetParam();
    FFTCPU fft;
    ASSERT_TRUE(fft.Setup(nx, ny, 1, nullptr, false, false));

    Spectrum input(nx * ny);
    input[(ny / 2) * nx + nx / 2] = 1.0f;
    // Prefilled with a value the transform cannot produce here, so an element left unwritten
    // fails.
    std::vector<float> output(nx * ny, -7.0f);
    const std::complex<float>* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    ASSERT_TRUE(fft.InverseTransform2D(inputs, outputs, 1));

    // Floats next to 1 are more than 1e-8 away, so this tolerance in effect demands exactly 1.
    for (float value : output) ASSERT_NEAR(value, 1.0f, 1e-12f);
}

TEST_P(FFTCPUSizes, BatchMatchesTheDirectInverseTransform)
{
    const auto [nx, ny] = GetParam();
    FFTCPU fft;
    ASSERT_TRUE(fft.Setup(nx, ny, 3, nullptr, false, false));

    std::vector<Spectrum> inputs;
    std::vector<std::vector<float>> outputs;
    for (int f = 0; f < 3; ++f) {
        inputs.push_back(MakeSpectrum(nx, ny, f));
        outputs.emplace_back(nx * ny, 0.0f);
    }
    const std::complex<float>* inputPointers[] = {inputs[0].data(), inputs[1].data(), inputs[2].data()};
    float* outputPointers[] = {outputs[0].data(), outputs[1].data(), outputs[2].data()};

    // Twice, so the plan's reuse and the buffers' reuse are both exercised.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(fft.InverseTransform2D(inputPointers, outputPointers, 3));
        for (int f = 0; f < 3; ++f) {
            const std::vector<double> expected = DirectInverse(inputs[f], nx, ny);
            // The tolerance is absolute near zero and relative for large values: 1e-4 at 0, but
            // 1e-3 where the expected value is 9.
            for (unsigned i = 0; i < nx * ny; ++i)
                ASSERT_NEAR(outputs[f][i], expected[i], 1e-4 * (1.0 + std::abs(expected[i])))
                    << "field " << f << " element " << i;
        }
    }
}

// One square grid, one wide, one tall and one with a single column, where nx / 2 is 0 and the
// centre lies at row 4, column 0.
INSTANTIATE_TEST_SUITE_P(Grids, FFTCPUSizes, testing::Values(Size{8, 8}, Size{16, 4}, Size{2, 32}, Size{1, 8}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.nx) + "x" + std::to_string(info.param.ny);
                         });

TEST(FFTCPU, RowsRunAlongYAndColumnsAlongX)
{
    // One coefficient at column 1 of row 0 oscillates along x only.
    const unsigned nx = 8, ny = 4;
    FFTCPU fft;
    ASSERT_TRUE(fft.Setup(nx, ny, 1, nullptr, false, false));
    Spectrum input(nx * ny);
    input[1] = 1.0f;
    std::vector<float> output(nx * ny);
    const std::complex<float>* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    ASSERT_TRUE(fft.InverseTransform2D(inputs, outputs, 1));
    const double pi = std::acos(-1.0);
    // On row 0, column 1 gives -cos(pi / 4), about -0.707, and column 4 gives cos(pi) = -1; the
    // next row has the same values negated. Since nx and ny differ, swapped axes could not pass.
    for (unsigned r = 0; r < ny; ++r)
        for (unsigned c = 0; c < nx; ++c)
            EXPECT_NEAR(output[r * nx + c], ((r + c) % 2 ? -1 : 1) * std::cos(2 * pi * c / nx), 1e-6);
}

TEST(FFTCPU, PlansAsFFTWEstimatesThemTimingNothing)
{
    // A measured plan is picked by timing its candidates: on a busy machine
    // another run may pick another, and every field rounds otherwise.
    const unsigned nx = 128, ny = 32;
    // Drops whatever earlier tests in the same process planned, so the export below holds just
    // this Setup's plan.
    fftwf_forget_wisdom();
    {
        FFTCPU fft;
        ASSERT_TRUE(fft.Setup(nx, ny, 3, nullptr, false, false));
    }
    // Wisdom outlives the plan it came from, so it can be read after the FFTCPU is destroyed.
    const std::string planned = Wisdom();
    // Without this second clearing, the final export would still contain the first plan and the
    // comparison would prove nothing.
    fftwf_forget_wisdom();
    // A real output needs just nx / 2 + 1 complex values per row, here 65 * 32 = 2080, as the
    // other half follows by symmetry.
    fftwf_complex* in = fftwf_alloc_complex((nx / 2 + 1) * ny);
    float* out = fftwf_alloc_real(nx * ny);
    // FFTW takes the slowest-varying dimension first, so ny precedes nx. Estimating does not touch
    // the arrays, which may therefore stay uninitialised, and the plan can be destroyed at once
    // because its wisdom remains.
    fftwf_destroy_plan(fftwf_plan_dft_c2r_2d(ny, nx, in, out, FFTW_ESTIMATE));
    fftwf_free(in);
    fftwf_free(out);
    EXPECT_FALSE(planned.empty());
    EXPECT_EQ(planned, Wisdom());
}

TEST(FFTCPU, CountZeroLeavesOutputsUntouched)
{
    FFTCPU fft;
    ASSERT_TRUE(fft.Setup(4, 4, 1, nullptr, false, false));
    std::vector<float> output(16, 3.0f);
    float* outputs[] = {output.data()};
    // With a count of zero the input array may be null, and the call still succeeds.
    EXPECT_TRUE(fft.InverseTransform2D(nullptr, outputs, 0));
    for (float value : output) EXPECT_EQ(value, 3.0f);
}

TEST(FFTCPU, AnswersAsACPUBackEndWithoutQueries)
{
    FFTCPU fft;
    EXPECT_STREQ(fft.GetName(), "CPU-based FFTSS library");
    EXPECT_FALSE(fft.IsHalfSpectrum());
    EXPECT_FALSE(fft.WritesOutputTextures());
    EXPECT_EQ(fft.GetHeight(0.5f, 0.5f, true), 0.0f);
    // Starting from 1 shows that GetDisplacement writes zeros rather than leaving its arguments
    // alone.
    float dx = 1.0f, dz = 1.0f;
    fft.GetDisplacement(0.5f, 0.5f, dx, dz, false);
    EXPECT_EQ(dx, 0.0f);
    EXPECT_EQ(dz, 0.0f);
    SprayPointVector points(2);
    fft.GetSprayPoints(points, true);
    // The caller's points are kept, neither cleared nor added to.
    EXPECT_EQ(points.size(), 2u);
    EXPECT_TRUE(fft.UpdateOutputTextures(0.0, nullptr, nullptr));
    EXPECT_FALSE(fft.TransformEndToEnd(nullptr, 0, 0, 0, 0, 0, false));
}

class FFTCPUBadSizes : public testing::TestWithParam<Size> {};

TEST_P(FFTCPUBadSizes, AreRefusedWithAMessageAndTransformNothing)
{
    const auto [nx, ny] = GetParam();
    TestSupport::MessageCapture capture;
    FFTCPU fft;
    EXPECT_FALSE(fft.Setup(nx, ny, 1, nullptr, false, false));
    ASSERT_EQ(capture.debug.size(), 1u);
    EXPECT_EQ(capture.debug[0],
              "MAROVA: Invalid dimensions passed to FFTCPU::Setup; both must be non-zero powers of two.\n");

    // Sized independently of nx * ny, which is 0 when a side is 0, so that output[0] exists to be
    // checked.
    std::vector<std::complex<float>> input(64);
    std::vector<float> output(64, 5.0f);
    const std::complex<float>* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    EXPECT_FALSE(fft.InverseTransform2D(inputs, outputs, 1));
    EXPECT_EQ(output[0], 5.0f);
}

// Covers a zero on either side, a side that is not a power of two on either side, and 65536x65536,
// whose sides are powers of two but whose product, 2^32, wraps to 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(Grids, FFTCPUBadSizes,
                         testing::Values(Size{0, 8}, Size{8, 0}, Size{6, 8}, Size{8, 12}, Size{65536, 65536}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.nx) + "x" + std::to_string(info.param.ny);
                         });

// Both grids hold 16 elements, so a leftover 4x4 plan would fit the buffers and show up just as
// wrong values.
TEST(FFTCPU, SecondSetupReplacesTheFirst)
{
    FFTCPU fft;
    ASSERT_TRUE(fft.Setup(4, 4, 1, nullptr, false, false));
    ASSERT_TRUE(fft.Setup(8, 2, 1, nullptr, false, false));
    const Spectrum input = MakeSpectrum(8, 2, 5);
    std::vector<float> output(16);
    const std::complex<float>* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    ASSERT_TRUE(fft.InverseTransform2D(inputs, outputs, 1));
    const std::vector<double> expected = DirectInverse(input, 8, 2);
    for (unsigned i = 0; i < 16; ++i) EXPECT_NEAR(output[i], expected[i], 1e-4);
}

} // namespace
