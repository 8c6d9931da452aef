// The FFT water model on the CPU back-end: set-up, the synthesised field
// against its spectrum, swells, dispersion, determinism and bad input.
#include "support/WaterModelFixture.h"

#include <Marova/Configuration.h>

#include "fft/FFT.h"
#include "base/RandomNumberGenerator.h"
#include "water/WaveSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Marova;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Exposes the frame bookkeeping the calm-sea freeze works on.
class InspectableModel : public FFTWaterModel {
public:
    using FFTWaterModel::FFTWaterModel;
    int CalmFrames() const { return calmFrameCount_; }
};

using FFTWaterModelTest = WaterModelFixture;

std::vector<float> Heights(const FFTWaterModel& model)
{
    const int cells = model.GetDimensionX() * model.GetDimensionY();
    std::vector<float> heights(cells);
    for (int u = 0; u < cells; ++u) heights[u] = model.GetDisplacementArray()[3 * u + 2];
    return heights;
}

TEST_F(FFTWaterModelTest, DefaultsGiveAnInitialisedCpuModel)
{
    MakeModel(PHILLIPS);
    EXPECT_EQ(model->GetDimensionX(), 128);
    EXPECT_EQ(model->GetDimensionY(), 128);
    EXPECT_STREQ(model->GetFFTName(), "CPU-based FFTSS library");
    EXPECT_DOUBLE_EQ(model->GetLengthScale(), 10.0);
    float x = 0.0f, y = 0.0f;
    model->GetGridSize(x, y);
    EXPECT_EQ(x, 1024.0f);
    EXPECT_EQ(y, 1024.0f);
    // CPU back-ends switch the renderers' detail displacement off.
    float detail = -1.0f;
    EXPECT_TRUE(Configuration::GetFloat("detail-displacement-intensity", &detail));
    EXPECT_EQ(detail, 0.0f);
}

TEST_F(FFTWaterModelTest, QualityTwoDoublesTheGrid)
{
    MakeModel(PHILLIPS, 2);
    EXPECT_EQ(model->GetDimensionX(), 256);
    EXPECT_EQ(model->GetDimensionY(), 256);
}

// Sizes that are not powers of two, and powers of two no back-end can plan
// (2^30 overflows when quality 2 doubles it; 65536 would ask for about
// 120 GB), are reported by key and replaced by the default.
TEST_F(FFTWaterModelTest, SizesThatCannotBeTransformedFallBackToTheDefault)
{
    struct Case {
        const char* value;
        int quality;
        const char* limit;
    };
    for (const Case& c : {Case{"100", 0, "4096"}, Case{"0", 0, "4096"}, Case{"-64", 0, "4096"},
                          Case{"abc", 0, "4096"}, Case{"8192", 0, "4096"}, Case{"65536", 0, "4096"},
                          Case{"1073741824", 2, "2048 at quality 2"}, Case{"4096", 2, "2048 at quality 2"}}) {
        messages.debug.clear();
        Configuration::Set("fft-grid-dimension-x", c.value);
        Configuration::Set("fft-grid-dimension-y", "64");
        MakeModel(PHILLIPS, c.quality);
        const int factor = c.quality == 2 ? 2 : 1;
        EXPECT_EQ(model->GetDimensionX(), 128 * factor) << c.value;
        EXPECT_EQ(model->GetDimensionY(), 64 * factor) << c.value;
        EXPECT_TRUE(SawMessage(std::string("fft-grid-dimension-x must be a positive power of two no larger than ")
                               + c.limit))
            << c.value;
        SetWind(10.0, 0.3);
        EXPECT_TRUE(model->Update(1.0, Frame()));
    }
    // The largest sizes themselves are accepted.
    Configuration::Set("fft-grid-dimension-x", "4096");
    Configuration::Set("fft-grid-dimension-y", "1");
    MakeModel(PHILLIPS);
    EXPECT_EQ(model->GetDimensionX(), 4096);
    EXPECT_EQ(model->GetDimensionY(), 1);
}

// The water model's setters keep their value when given one no caller can
// mean, and the field stays finite.
TEST_F(FFTWaterModelTest, SettersRefuseNonsense)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    MakeModel(JONSWAP);
    SetWind(9.0, 0.5, 50000.0);
    model->SetChoppiness(0.5f);
    model->SetLoopPeriod(20.0f);
    messages.debug.clear();
    for (float bad : {nan, -1.0f, infinity}) {
        model->SetChoppiness(bad);
        model->SetDepth(bad);
        model->SetLoopPeriod(bad);
        model->SetDisplacementDampingDistance(bad);
        model->SetPeriodLimit(bad);
    }
    model->SetWaveDirection(nan);
    model->SetFloorNormal(Vector3(0, nan, 0));
    model->SetShallowWaterParameters(0.0f, infinity);
    EXPECT_EQ(messages.debug.size(), 18u);
    EXPECT_TRUE(SawMessage("WaterModel::SetChoppiness ignored: the choppiness must be a finite number of 0 or more "
                           "(got -1)."));
    EXPECT_EQ(model->GetChoppiness(), 0.5f);
    EXPECT_EQ(static_cast<WaterModel*>(model)->GetDepth(), 1000.0f);
    EXPECT_EQ(model->GetLoopPeriod(), 20.0f);
    EXPECT_EQ(model->GetDisplacementDampingDistance(), 300.0f);
    EXPECT_EQ(model->GetPeriodLimit(), 1e9);
    EXPECT_EQ(model->GetFloorNormal().y, 1.0);
    ASSERT_TRUE(model->Update(2.0, Frame()));
    for (float h : Heights(*model)) ASSERT_TRUE(std::isfinite(h));
}

TEST_F(FFTWaterModelTest, WorksWithoutAnyConfigurationKeys)
{
    Configuration::Clear();
    Configuration::Set("fft-force-cpu", "yes");
    MakeModel(JONSWAP);
    SetWind(9.0, 1.0, 20000.0);
    EXPECT_TRUE(model->Update(0.5, Frame()));
    for (float h : Heights(*model)) ASSERT_TRUE(std::isfinite(h));
}

TEST_F(FFTWaterModelTest, NullEnvironmentIsReportedAndRefused)
{
    model = new FFTWaterModel(nullptr, PHILLIPS, 0);
    EXPECT_TRUE(SawMessage("Null environment passed into the FFTWaterModel constructor."));
    EXPECT_FALSE(model->Initialize(WaterModelInitRecord{}, false));
    EXPECT_FALSE(model->Update(1.0, Frame()));
    Vector3 normal(1, 2, 3);
    EXPECT_EQ(model->GetHeight(Vector3(), nullptr, normal, true, nullptr), 0.0f);
    EXPECT_STREQ(model->GetFFTName(), "No FFT found");
}

// Every wind that is no wind at all, for every spectrum: a finite, quiet sea.
TEST_F(FFTWaterModelTest, CalmOrNegativeWindGivesAFiniteField)
{
    for (WaterModelType type : {PHILLIPS, PIERSON_MOSKOWITZ, JONSWAP}) {
        for (double speed : {0.0, -5.0}) {
            MakeModel(type);
            SetWind(speed, 0.0, 5000.0);
            ASSERT_TRUE(model->Update(1.0, Frame()));
            for (int b = 0; b < 129 * 129; ++b) {
                ASSERT_TRUE(std::isfinite(model->GetH0()[b].real()) && std::isfinite(model->GetH0()[b].imag()));
                ASSERT_LT(std::abs(model->GetH0()[b]), 1e-3f);
            }
            for (float h : Heights(*model)) ASSERT_TRUE(std::isfinite(h));
        }
    }
}

// The mean square of the synthesised height field must match the spectrum it
// came from: the spectrum is a density, so each bin holds P(k) times the
// bin's area, and the wave at k takes half of the bins at k and -k: the sum
// over the grid of (P(k) + P(-k)) area / 2, within the sampling error of the
// Gaussian amplitudes. A wrong scale, sign or mirror index shows here.
TEST_F(FFTWaterModelTest, HeightVarianceMatchesTheSpectrumIntegral)
{
    Configuration::Set("fft-use-sqrt-approximation", "no");
    const double wind = 12.0, theta = 0.7;
    MakeModel(PHILLIPS);
    SetWind(wind, 0.0);
    model->SetWaveDirection(float(theta));
    ASSERT_TRUE(model->Update(3.0, Frame()));

    const int n = 128;
    const double step = 2 * kPi / 1024.0;
    const double g = 9.81, l = wind * wind / g, small = l * 0.001;
    auto phillips = [&](int i, int j) {
        const double kx = (j - n / 2) * step, kz = (i - n / 2) * step;
        double k2 = kx * kx + kz * kz;
        if (k2 == 0) k2 = 1e-6;
        const double k = std::sqrt(k2);
        const double c = kx / k * std::sin(theta) + kz / k * std::cos(theta);
        const double p = 0.0025 * std::exp(-1 / (k2 * l * l)) * c * c / (k2 * k2) * std::exp(-k2 * small * small)
                         * (c < 0 ? 0.4 : 1.0);
        return std::max(1e-9, p);
    };
    double expected = 0.0, spread = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double p = phillips(i, j), m = phillips(n - i, n - j);
            expected += p + m;
            spread += p * p + m * m; // each |amplitude|^2 is P times an Exp(1) draw
        }
    }
    const double sigma = std::sqrt(spread) / expected;
    expected *= step * step / 2.0;

    double sum = 0.0, squares = 0.0;
    for (float h : Heights(*model)) {
        sum += h;
        squares += double(h) * h;
    }
    const double mean = sum / (n * n);
    const double variance = squares / (n * n);
    EXPECT_LT(sigma, 0.12);
    EXPECT_NEAR(variance / expected, 1.0, 4 * sigma) << "sigma " << sigma;
    EXPECT_LT(std::fabs(mean), 0.05 * std::sqrt(expected));
}

// Parseval for a known spectrum: the field's mean square is exactly the sum
// of |h~|^2 of the evolved spectrum (no statistics involved).
TEST_F(FFTWaterModelTest, UserSpectrumFieldObeysParseval)
{
    MakeModel(PHILLIPS);
    const int n = 128, stride = n + 1;
    std::vector<std::complex<float>> h0(stride * stride);
    auto set = [&](int i, int j, std::complex<float> value) { h0[i * stride + j] = value; };
    set(n / 2 + 3, n / 2 - 5, {0.7f, -0.2f});
    set(n / 2 - 9, n / 2 + 1, {-0.1f, 0.4f});
    set(n / 2 + 20, n / 2 + 20, {0.25f, 0.25f});
    ASSERT_TRUE(model->SetUserSpectrum(h0.data(), int(h0.size())));
    SetWind(6.0, 0.0);
    ASSERT_TRUE(model->Update(2.5, Frame()));
    // Each element appears in h~(k) and, conjugated, in h~(-k).
    double expected = 0.0;
    for (const auto& value : h0) expected += 2.0 * std::norm(value);
    double squares = 0.0;
    for (float h : Heights(*model)) squares += double(h) * h;
    EXPECT_NEAR(squares / (n * n), expected, 1e-5 * expected);
}

TEST_F(FFTWaterModelTest, UserSpectrumOfTheWrongSizeIsRefused)
{
    MakeModel(PHILLIPS);
    std::vector<std::complex<float>> values(128 * 128, {1.0f, 0.0f});
    EXPECT_FALSE(model->SetUserSpectrum(values.data(), int(values.size())));
    EXPECT_FALSE(model->SetUserSpectrum(nullptr, 129 * 129));
    SetWind(10.0, 0.0);
    ASSERT_TRUE(model->Update(1.0, Frame()));
    EXPECT_NE(model->GetH0()[64 * 129 + 70], std::complex<float>(1.0f, 0.0f));
}

TEST_F(FFTWaterModelTest, ClearingTheUserSpectrumRegeneratesTheWindSea)
{
    MakeModel(PHILLIPS);
    SetWind(10.0, 0.0);
    ASSERT_TRUE(model->Update(1.0, Frame()));
    const std::vector<std::complex<float>> wind(model->GetH0(), model->GetH0() + 129 * 129);
    std::vector<std::complex<float>> user(129 * 129, {0.0f, 0.0f});
    ASSERT_TRUE(model->SetUserSpectrum(user.data(), int(user.size())));
    ASSERT_TRUE(model->Update(2.0, Frame()));
    EXPECT_EQ(model->GetH0()[5000], std::complex<float>(0.0f, 0.0f));
    model->ClearUserSpectrum();
    ASSERT_TRUE(model->Update(3.0, Frame())); // same wind: regenerated all the same
    EXPECT_EQ(0, std::memcmp(model->GetH0(), wind.data(), wind.size() * sizeof(wind[0])));
}

// A single swell on a still sea: h(x, t) = (a / sqrt(pi)) cos(w t + k.x + phase)
// with w from the finite-depth dispersion relation. Rows run along z (tile
// Ly), columns along x (tile Lx), on square and non-square grids alike.
struct SwellCase {
    float depth;
    float direction;
    int rows, columns;      // fft-grid-dimension-x, -y
    float tileX, tileZ;     // fft-grid-size-x, -y
};

class SwellTest : public WaterModelFixture, public testing::WithParamInterface<SwellCase> {};

TEST_P(SwellTest, HeightFollowsTheSwellExactly)
{
    const SwellCase c = GetParam();
    Configuration::Set("fft-depth", c.depth == 1000.0f ? "1000" : "6");
    Configuration::Set("fft-grid-dimension-x", std::to_string(c.rows).c_str());
    Configuration::Set("fft-grid-dimension-y", std::to_string(c.columns).c_str());
    Configuration::Set("fft-grid-size-x", std::to_string(c.tileX).c_str());
    Configuration::Set("fft-grid-size-y", std::to_string(c.tileZ).c_str());
    MakeModel(PIERSON_MOSKOWITZ);
    const float height = 2.0f, phase = 0.3f, wavelength = 102.4f;
    environment->AddSwell(wavelength, height, c.direction, phase, false);
    ASSERT_TRUE(model->Update(1.0, Frame()));
    ASSERT_EQ(model->GetSwellBins().size(), 1u);
    const SwellBin bin = model->GetSwellBins()[0];
    const int rowOffset = int(std::lround(c.tileZ / wavelength * std::cos(c.direction)));
    const int columnOffset = int(std::lround(c.tileX / wavelength * std::sin(c.direction)));
    EXPECT_EQ(bin.row, c.rows / 2 + rowOffset);
    EXPECT_EQ(bin.column, c.columns / 2 + columnOffset);

    const double kx = columnOffset * 2 * kPi / c.tileX, kz = rowOffset * 2 * kPi / c.tileZ;
    const double k = std::sqrt(kx * kx + kz * kz);
    const double omega = std::sqrt(9.81 * k * std::tanh(k * c.depth));
    for (double t : {1.0, 7.25}) {
        ASSERT_TRUE(model->Update(t, Frame()));
        const float* cells = model->GetDisplacementArray();
        for (int r : {0, 3, c.rows / 2 + 13, c.rows - 1}) {
            for (int col : {0, 5, c.columns / 2, c.columns - 27}) {
                const double x = col * double(c.tileX) / c.columns, z = r * double(c.tileZ) / c.rows;
                const double amplitude = height / std::sqrt(kPi);
                const double angle = omega * t + kx * x + kz * z + phase;
                const int u = col + r * c.columns;
                EXPECT_NEAR(cells[3 * u + 2], amplitude * std::cos(angle), 2e-4) << t << " " << r << "," << col;
                // Choppy displacement along the wave, times the choppiness (0.2).
                EXPECT_NEAR(cells[3 * u], -0.2 * amplitude * kx / k * std::sin(angle), 2e-4);
                EXPECT_NEAR(cells[3 * u + 1], -0.2 * amplitude * kz / k * std::sin(angle), 2e-4);
                // The normal from the exact slopes (-sx, -sz, 1), normalised.
                const double sx = -amplitude * kx * std::sin(angle), sz = -amplitude * kz * std::sin(angle);
                const double length = std::sqrt(sx * sx + sz * sz + 1.0);
                const float* normal = model->GetSlopeFoamArray() + 4 * u;
                EXPECT_NEAR(normal[0], -sx / length, 2e-5);
                EXPECT_NEAR(normal[1], -sz / length, 2e-5);
                EXPECT_NEAR(normal[2], 1.0 / length, 2e-5);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DepthAndDirection, SwellTest,
                         testing::Values(SwellCase{1000.0f, 0.0f, 128, 128, 1024.0f, 1024.0f},
                                         SwellCase{6.0f, 0.0f, 128, 128, 1024.0f, 1024.0f},
                                         // a 6-8-10 triangle: an exact bin
                                         SwellCase{1000.0f, 0.6435011f, 128, 128, 1024.0f, 1024.0f},
                                         SwellCase{1000.0f, 0.6435011f, 64, 128, 1024.0f, 512.0f},
                                         SwellCase{1000.0f, 0.6435011f, 128, 32, 512.0f, 1024.0f}));

TEST_F(FFTWaterModelTest, ASwellKeepsItsPhaseAndHeightAtAnyTime)
{
    // The transforms take the time as a float: from a few days on the waves'
    // phases blurred, and at 1e18 s the field rose to 1e13 m.
    Configuration::Set("fft-depth", "1000");
    MakeModel(PIERSON_MOSKOWITZ);
    const float height = 2.0f, phase = 0.3f, wavelength = 102.4f;
    environment->AddSwell(wavelength, height, 0.0f, phase, false);
    ASSERT_TRUE(model->Update(1.0, Frame()));
    const int rows = model->GetDimensionX(), columns = model->GetDimensionY();
    float tileX = 0.0f, tileZ = 0.0f;
    model->GetGridSize(tileX, tileZ);
    const float kz = 2.0f * float(kPi) * std::lround(tileZ / wavelength) / tileZ;
    // The sea runs at its own (float) frequency, its phase kept in double.
    const double omega = DispersionFrequency(kz, 9.81f, 1000.0f, 0.0f);
    const double amplitude = height / std::sqrt(kPi);
    // Across the spans the phases' origin moves by, and far beyond.
    for (double t : {4095.9, 4096.2, 1e6 + 0.3, 1e9 + 0.3, 1e9 + 4096.3}) {
        ASSERT_TRUE(model->Update(t, Frame()));
        const float* cells = model->GetDisplacementArray();
        for (int r : {0, 3, rows / 2 + 13, rows - 1})
            for (int col : {0, columns / 2}) {
                const double z = r * double(tileZ) / rows;
                const double angle = std::fmod(omega * t, 2.0 * kPi) + kz * z + phase;
                EXPECT_NEAR(cells[3 * (col + r * columns) + 2], amplitude * std::cos(angle), 1e-3) << t << " " << r;
            }
    }
    for (double t : {1e18, 1e19, 1e20}) {
        ASSERT_TRUE(model->Update(t, Frame()));
        for (float h : Heights(*model)) ASSERT_LE(std::fabs(h), amplitude * 1.001) << t;
    }
}

TEST_F(FFTWaterModelTest, SwellsBeyondTheGridResolutionAreIgnored)
{
    MakeModel(PHILLIPS);
    model->AddSwellBin(1.0f, 100.0f, 0.0f, 0.0f);
    ASSERT_EQ(model->GetSwellBins().size(), 1u);
    EXPECT_EQ(model->GetSwellBins()[0].row, 64 + 10);
    EXPECT_EQ(model->GetSwellBins()[0].column, 64);
    model->AddSwellBin(1.0f, 2.0f, 0.0f, 0.0f);  // 512 waves per tile on a 128 grid
    model->AddSwellBin(1.0f, 0.0f, 0.0f, 0.0f);  // no wavelength at all
    model->AddSwellBin(1.0f, -50.0f, 0.0f, 0.0f);
    EXPECT_EQ(model->GetSwellBins().size(), 2u); // the negative one mirrors to a valid bin
    model->ClearSwellBins();
    EXPECT_TRUE(model->GetSwellBins().empty());
}

TEST_F(FFTWaterModelTest, LoopPeriodRepeatsTheSurface)
{
    MakeModel(PHILLIPS);
    model->SetLoopPeriod(10.0f);
    SetWind(9.0, 0.4);
    ASSERT_TRUE(model->Update(2.0, Frame()));
    const std::vector<float> first = Heights(*model);
    ASSERT_TRUE(model->Update(7.0, Frame()));
    const std::vector<float> half = Heights(*model);
    ASSERT_TRUE(model->Update(12.0, Frame()));
    const std::vector<float> again = Heights(*model);
    double moved = 0.0, drift = 0.0, scale = 0.0;
    for (std::size_t u = 0; u < first.size(); ++u) {
        moved = std::max(moved, double(std::fabs(half[u] - first[u])));
        drift = std::max(drift, double(std::fabs(again[u] - first[u])));
        scale = std::max(scale, double(std::fabs(first[u])));
    }
    EXPECT_GT(moved, 0.1 * scale);
    EXPECT_LT(drift, 1e-4 * scale);
}

TEST_F(FFTWaterModelTest, SameSeedGivesTheSameSea)
{
    SetWind(11.0, 0.2);
    MakeModel(JONSWAP);
    SetWind(11.0, 0.2, 30000.0);
    ASSERT_TRUE(model->Update(4.0, Frame()));
    const std::vector<float> first = Heights(*model);
    // The generator's state before Initialize does not matter: it is reseeded.
    environment->GetRandomNumberGenerator()->UniformRandomDouble(0.0, 1.0);
    MakeModel(JONSWAP);
    ASSERT_TRUE(model->Update(4.0, Frame()));
    const std::vector<float> second = Heights(*model);
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
}

TEST_F(FFTWaterModelTest, CalmSeaFreezesAfterTwoFrames)
{
    auto* calm = new InspectableModel(environment, PHILLIPS, 0);
    model = calm;
    ASSERT_TRUE(model->Initialize(WaterModelInitRecord{}, false));
    // A visible user sea, so a computed frame shows.
    std::vector<std::complex<float>> h0(129 * 129);
    h0[70 * 129 + 60] = {1.0f, 0.0f};
    ASSERT_TRUE(model->SetUserSpectrum(h0.data(), int(h0.size())));
    SetWind(0.0, 0.0);

    ASSERT_TRUE(model->Update(1.0, Frame()));
    const std::vector<float> frame1 = Heights(*model);
    ASSERT_TRUE(model->Update(2.0, Frame()));
    const std::vector<float> frame2 = Heights(*model);
    EXPECT_NE(frame1, frame2);
    ASSERT_TRUE(model->Update(3.0, Frame()));
    EXPECT_EQ(Heights(*model), frame2); // third calm frame: nothing computed
    EXPECT_EQ(model->GetTime(), 3.0);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(model->Update(4.0 + i, Frame()));
    EXPECT_EQ(calm->CalmFrames(), 2); // the count stays put while frozen

    environment->AddSwell(200.0f, 1.0f, 0.0f, 0.0f, false);
    ASSERT_TRUE(model->Update(10.0, Frame()));
    EXPECT_EQ(calm->CalmFrames(), 0);
    EXPECT_NE(Heights(*model), frame2);
}

TEST_F(FFTWaterModelTest, ExactNormalsAreUnitLengthWithoutFoam)
{
    MakeModel(PHILLIPS);
    SetWind(10.0, 0.0);
    ASSERT_TRUE(model->Update(5.0, Frame()));
    const float* slopeFoam = model->GetSlopeFoamArray();
    for (int u = 0; u < 128 * 128; ++u) {
        const double length = std::sqrt(slopeFoam[4 * u] * slopeFoam[4 * u] + slopeFoam[4 * u + 1] * slopeFoam[4 * u + 1]
                                        + slopeFoam[4 * u + 2] * slopeFoam[4 * u + 2]);
        ASSERT_NEAR(length, 1.0, 1e-5);
        ASSERT_EQ(slopeFoam[4 * u + 3], 0.0f);
    }
}

TEST_F(FFTWaterModelTest, FiniteDifferenceNormalsGiveFoamOnlyWithChop)
{
    Configuration::Set("fft-exact-normals", "no");
    Configuration::Set("fft-enable-choppiness", "no");
    MakeModel(PHILLIPS);
    SetWind(14.0, 0.0);
    ASSERT_TRUE(model->Update(1.0, Frame()));
    for (int u = 0; u < 128 * 128; ++u) ASSERT_EQ(model->GetSlopeFoamArray()[4 * u + 3], 0.0f);

    Configuration::Set("fft-enable-choppiness", "yes");
    Configuration::Set("fft-choppiness", "2.0");
    MakeModel(PHILLIPS);
    ASSERT_TRUE(model->Update(1.0, Frame()));
    double foam = 0.0;
    for (int u = 0; u < 128 * 128; ++u) foam += std::fabs(model->GetSlopeFoamArray()[4 * u + 3]);
    EXPECT_GT(foam, 0.0);
}

} // namespace
