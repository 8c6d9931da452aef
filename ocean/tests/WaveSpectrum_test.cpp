// The spectra maths of the FFT water model, checked against independent
// double-precision formulas.
#include "water/FastExp.h"
#include "water/GammaFunction.h"
#include "water/GaussianPair.h"
#include "water/WaveSpectrum.h"

#include "environment/DefaultRandomNumberGenerator.h"
#include "base/RandomNumberGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

using namespace Marova;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 9.81;

TEST(FastExp, UsesTheTableInsideItsRangeAndExpfOutside)
{
    // The argument is negated and scaled by 100000 to form the table index, so -0.5 maps to entry
    // 50000. Exact equality holds just if that entry is the double-precision exponential rounded
    // once to float.
    EXPECT_EQ(FastExp(-0.5f), static_cast<float>(std::exp(-50000 / 100000.0)));
    EXPECT_EQ(FastExp(-1e-6f), std::exp(-1e-6f)); // n = 0
    EXPECT_EQ(FastExp(-2.0f), std::exp(-2.0f));   // n = 200000
    EXPECT_EQ(FastExp(3.0f), std::exp(3.0f));
    // Table steps are 1e-5 wide, so any argument in range is close.
    for (float x = -0.99f; x < -0.001f; x += 0.0137f) EXPECT_NEAR(FastExp(x), std::exp(x), 2e-5f) << x;
}

TEST(FastExp, SurvivesArgumentsNoIntCanHold)
{
    // Converting an infinity, a NaN or 1e30 to int is undefined behaviour, so the range must be
    // tested on the float before an index is formed.
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(FastExp(-infinity), 0.0f); // Phillips with zero wind
    EXPECT_EQ(FastExp(-1e30f), 0.0f);
    EXPECT_EQ(FastExp(infinity), infinity);
    // A NaN compares unequal even to itself, so EXPECT_EQ could not check this case.
    EXPECT_TRUE(std::isnan(FastExp(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Gamma, MatchesKnownValues)
{
    EXPECT_NEAR(Gamma(5.0), 24.0, 1e-12);
    EXPECT_NEAR(Gamma(0.5), std::sqrt(kPi), 1e-14);
    EXPECT_NEAR(Gamma(1.0), 1.0, 1e-15);
    EXPECT_NEAR(Gamma(2.5), 1.329340388179137, 1e-14);
    // Gamma(11.9) is about 3e7, where an absolute tolerance would say little, so the ratio to the
    // library value measures the relative error.
    EXPECT_NEAR(Gamma(11.9) / std::tgamma(11.9), 1.0, 1e-13);
    EXPECT_NEAR(Gamma(20.0) / std::tgamma(20.0), 1.0, 1e-12); // Stirling branch
    // The expected value is the short series 1 / (x (1 + 0.5772 x)), about 9999.42 here. The next
    // term would move it by some 7e-5, far more than the tolerance, so this pins the truncated
    // series and not the exact gamma function.
    EXPECT_NEAR(Gamma(1e-4), 1.0 / (1e-4 * (1.0 + 0.5772156649015329e-4)), 1e-6);
    // The true value, 199!, overflows even a double. The agreed result is the largest float, not
    // infinity, so later float arithmetic starts from a finite number.
    EXPECT_EQ(Gamma(200.0), 3.4028234663852886e38);
    // Zero and the negative integers are poles of the gamma function; the agreed result there is
    // 0, not an infinity or a NaN.
    EXPECT_EQ(Gamma(0.0), 0.0);
    EXPECT_EQ(Gamma(-1.0), 0.0);
}

TEST(Gamma, LogGammaMatchesTheLibrary)
{
    // The tolerance is absolute while the logarithm is below 1 and relative above it. At x = 1000
    // the logarithm is about 5905, which allows an error of about 6e-9.
    for (double x : {0.3, 1.5, 3.5, 11.99, 12.0, 25.0, 100.0, 1000.0})
        EXPECT_NEAR(LnGamma(x), std::lgamma(x), 1e-12 * std::max(1.0, std::fabs(std::lgamma(x)))) << x;
    EXPECT_EQ(LnGamma(0.0), 0.0);
    EXPECT_EQ(LnGamma(-3.0), 0.0);
}

struct DispersionCase {
    // A loopPeriod of 0 means the frequency is not quantised. A depth below 1 is treated as 1.
    float k, depth, loopPeriod;
};

class Dispersion : public testing::TestWithParam<DispersionCase> {};

TEST_P(Dispersion, FollowsTheFiniteDepthRelation)
{
    const DispersionCase c = GetParam();
    // The tanh factor tends to 1 in deep water and slows waves in shallow water. For k = 0.1 the
    // frequency is about 0.99 in deep water, while at depth 5 tanh(0.5) = 0.462 brings it down to
    // about 0.67.
    double omega = std::sqrt(kG * c.k * std::tanh(c.k * std::max(1.0, double(c.depth))));
    if (c.loopPeriod > 0.0f) {
        // Frequency times this factor counts the cycles in one loop, and truncation keeps the
        // whole ones. With k = 0.6 and a period of 10, 2.426 rad/s is 3.86 cycles, cut to 3, which
        // gives 1.885 rad/s. With k = 0.003 the count is 0.27, so the wave stands still.
        const double cycles = c.loopPeriod / 6.2831853;
        omega = std::trunc(omega * cycles) / cycles;
        // Every component then repeats within the loop period.
        const double turns = omega * c.loopPeriod / 6.2831853;
        EXPECT_NEAR(turns, std::round(turns), 1e-5);
    }
    EXPECT_NEAR(DispersionFrequency(c.k, 9.81f, c.depth, c.loopPeriod), omega, 2e-6 * std::max(1.0, omega));
}

INSTANTIATE_TEST_SUITE_P(DepthAndLoop, Dispersion,
                         testing::Values(DispersionCase{0.1f, 1000.0f, 0.0f},   // deep water: sqrt(gk)
                                         DispersionCase{0.1f, 5.0f, 0.0f},      // shallow: slower
                                         DispersionCase{0.1f, 0.2f, 0.0f},      // depth floored at 1
                                         DispersionCase{0.6f, 1000.0f, 10.0f},  // quantised to 2pi/10
                                         DispersionCase{0.003f, 1000.0f, 10.0f})); // below one cycle: 0

// Independent double-precision spectra, straight from the formulas.
double PhillipsReference(double kx, double kz, double u, double theta, double a, double filter)
{
    const double k2 = kx * kx + kz * kz;
    const double k = std::sqrt(k2);
    // The wind points along (sin theta, cos theta), so theta = 0 is the +z axis and the angle
    // grows towards +x. c is the cosine between the wave and the wind.
    const double c = (kx / k) * std::sin(theta) + (kz / k) * std::cos(theta);
    const double l = u * u / kG;
    const double small = l * 0.001;
    // c enters the result squared, which hides its sign. This factor is what makes waves running
    // against the wind weaker than those running with it.
    const double f = c < 0 ? filter : 1.0;
    // The first exponential removes waves much longer than l, the second those much shorter than a
    // thousandth of it. The floor is applied last, so waves at right angles to the wind give 1e-9
    // and not 0.
    return std::max(1e-9, a * std::exp(-1.0 / (k2 * l * l)) * c * c / (k2 * k2) * std::exp(-k2 * small * small) * f);
}

// Multiplies a frequency spectrum by a directional spread and converts the product to a density
// over the wave-vector plane. Needs a non-zero wave vector and wind, and for JONSWAP a positive
// fetch, since it divides by them. Pierson-Moskowitz ignores the fetch.
double DirectionalReference(double kx, double kz, double u, double fetch, double theta, bool jonswap)
{
    const double k = std::sqrt(kx * kx + kz * kz);
    // The depth is fixed at 1000, so the bins compared with this reference must be made with the
    // same depth and without a loop period.
    const double omega = std::sqrt(kG * k * std::tanh(k * 1000.0));
    double alpha, peak;
    if (jonswap) {
        alpha = 0.045 * std::pow(u * u / (fetch * kG), 0.22);
        peak = 22.0 * std::cbrt(kG * kG / (u * fetch));
    } else {
        alpha = 8.1e-3;
        peak = 0.855 * kG / u;
    }
    double s = alpha * kG * kG / std::pow(omega, 5) * std::exp(-1.25 * std::pow(peak / omega, 4));
    if (jonswap) {
        // The peak is sharpened by up to 3.3 at omega = peak, fading to a factor of 1 away from
        // it. The narrower sigma below the peak makes that side steeper.
        const double sigma = omega <= peak ? 0.07 : 0.09;
        s *= std::pow(3.3, std::exp(-std::pow(omega - peak, 2) / (2 * sigma * sigma * peak * peak)));
    }
    // The frequency and direction factors are floored separately, before they are multiplied, so
    // the final product can still be smaller than 1e-9.
    s = std::max(1e-9, s);
    // The spread is narrowest at the peak and widens on both sides. For Pierson-Moskowitz the wind
    // cancels out of the first factor, and the exponent at the peak is 11.5 * (1 / 0.855)^2.5,
    // about 17.
    const double exponent =
        11.5 * std::pow(kG / (peak * u), 2.5) * std::pow(omega / peak, omega <= peak ? 5.0 : -2.5);
    // Turns the wind angle into the convention of atan2(-kz, kx) used below. For theta = 0 the
    // wind is +z, where atan2(-1, 0) = -pi/2, the same as this expression.
    double reference = theta - kPi / 2;
    if (reference < -kPi) reference += 2 * kPi;
    double delta = reference - std::atan2(-kz / k, kx / k);
    // cos(delta / 2) repeats only after 4 pi, so a difference outside half a turn would give a
    // negative cosine, and raising that to a fractional power yields a NaN.
    if (delta >= kPi) delta -= 2 * kPi;
    else if (delta <= -kPi) delta += 2 * kPi;
    // The gamma ratio normalises the spread: integrated over a full turn of delta it gives 1, so
    // the direction factor redistributes energy without adding any.
    double d = std::tgamma(exponent + 1) / std::tgamma(exponent + 0.5) / (2 * std::sqrt(kPi))
               * std::pow(std::cos(delta / 2), 2 * exponent);
    d = std::max(1e-9, d);
    // The deep-water d(omega)/dk is sqrt(g / k) / 2. Dividing it by k as well goes from polar to
    // Cartesian wave-vector area.
    const double jacobian = 1.0 / (2 * k) * std::sqrt(kG / k);
    return d * s * jacobian;
}

WaveSpectrum::Settings MakeSettings(int type, float u, float fetch, float theta)
{
    // Fields not assigned here keep the defaults of Settings, and the tests rely on those values.
    WaveSpectrum::Settings settings;
    settings.type = type;
    settings.windSpeed = u;
    settings.fetch = fetch;
    settings.waveDirection = theta;
    return settings;
}

// A sample of wave vectors around the peaks of the test winds, all directions.
template <typename Check>
void ForSampleWaveVectors(Check check)
{
    // Five lengths times 14 directions. The lengths start above zero because both reference
    // formulas divide by k.
    for (double k : {0.02, 0.05, 0.08, 0.15, 0.4}) {
        for (double angle = -3.0; angle < 3.2; angle += 0.45) check(k * std::cos(angle), k * std::sin(angle));
    }
}

TEST(WaveSpectrum, PhillipsMatchesItsFormula)
{
    const WaveSpectrum spectrum(MakeSettings(PHILLIPS, 12.0f, 0.0f, 0.7f));
    ForSampleWaveVectors([&](double kx, double kz) {
        const SpectrumBin bin = SpectrumBin::Make(float(kx), float(kz), 9.81f, 9.81f, 1000.0f, 0.0f);
        // The amplitude 0.0025 and the filter 0.4 must equal the defaults of Settings, since
        // MakeSettings does not set them. Changing a default means changing it here too.
        const double expected = PhillipsReference(kx, kz, 12.0, 0.7, 0.0025, 0.4);
        EXPECT_NEAR(spectrum.Value(bin), expected, 1e-3 * expected) << kx << "," << kz;
    });
}

TEST(WaveSpectrum, PhillipsInACalmIsThePrecisionLimitEverywhere)
{
    const WaveSpectrum spectrum(MakeSettings(PHILLIPS, 0.0f, 0.0f, 0.0f));
    ForSampleWaveVectors([&](double kx, double kz) {
        EXPECT_EQ(spectrum.Value(SpectrumBin::Make(float(kx), float(kz), 9.81f, 9.81f, 1000.0f, 0.0f)), 1e-9f);
    });
    // The origin is checked apart from the samples, which do not include it. Its squared length is
    // raised to 1e-6, so the division by k squared stays finite.
    EXPECT_EQ(spectrum.Value(SpectrumBin::Make(0.0f, 0.0f, 9.81f, 9.81f, 1000.0f, 0.0f)), 1e-9f);
}

TEST(WaveSpectrum, PiersonMoskowitzAndJonswapMatchTheirFormulas)
{
    for (bool jonswap : {false, true}) {
        // The angle -2 exercises the wrap in the reference: -2 - pi/2 is -3.57, below -pi, and
        // becomes 2.71.
        const WaveSpectrum spectrum(MakeSettings(jonswap ? JONSWAP : PIERSON_MOSKOWITZ, 10.0f, 50000.0f, -2.0f));
        ForSampleWaveVectors([&](double kx, double kz) {
            const SpectrumBin bin = SpectrumBin::Make(float(kx), float(kz), 9.81f, 9.81f, 1000.0f, 0.0f);
            const double expected = DirectionalReference(kx, kz, 10.0, 50000.0, -2.0, jonswap);
            EXPECT_NEAR(spectrum.Value(bin), expected, 2e-3 * expected) << jonswap << " " << kx << "," << kz;
        });
    }
}

TEST(WaveSpectrum, JonswapWithoutFetchIsPiersonMoskowitz)
{
    // A fetch of 0 would be a divisor in the JONSWAP parameters, so the effective type falls back
    // to Pierson-Moskowitz. The values must then be identical, not just close.
    const WaveSpectrum jonswap(MakeSettings(JONSWAP, 8.0f, 0.0f, 1.0f));
    const WaveSpectrum pm(MakeSettings(PIERSON_MOSKOWITZ, 8.0f, 0.0f, 1.0f));
    EXPECT_EQ(jonswap.GetEffectiveType(), PIERSON_MOSKOWITZ);
    ForSampleWaveVectors([&](double kx, double kz) {
        const SpectrumBin bin = SpectrumBin::Make(float(kx), float(kz), 9.81f, 9.81f, 1000.0f, 0.0f);
        EXPECT_EQ(jonswap.Value(bin), pm.Value(bin));
    });
}

TEST(WaveSpectrum, DirectionalSpectraVanishWithoutWind)
{
    for (int type : {PIERSON_MOSKOWITZ, JONSWAP}) {
        // The JONSWAP case has a non-zero fetch, so the zero wind is what is tested and not the
        // fallback for a missing fetch. Unlike Phillips, which gives 1e-9 in a calm, these spectra
        // must give exactly 0.
        const WaveSpectrum spectrum(MakeSettings(type, 0.0f, 1000.0f, 0.0f));
        ForSampleWaveVectors([&](double kx, double kz) {
            EXPECT_EQ(spectrum.Value(SpectrumBin::Make(float(kx), float(kz), 9.81f, 9.81f, 1000.0f, 0.0f)), 0.0f);
        });
    }
}

TEST(WaveSpectrum, ConfusedSeaDropsTheDirection)
{
    WaveSpectrum::Settings settings = MakeSettings(PIERSON_MOSKOWITZ, 10.0f, 0.0f, 0.0f);
    settings.confusedSea = true;
    const WaveSpectrum spectrum(settings);
    // With theta = 0 the wind blows along +z, so this bin lies with the wind and the next one at
    // right angles to it. Both have the same length, so direction is all that could separate them.
    const SpectrumBin along = SpectrumBin::Make(0.0f, 0.08f, 9.81f, 9.81f, 1000.0f, 0.0f);
    const SpectrumBin across = SpectrumBin::Make(0.08f, 0.0f, 9.81f, 9.81f, 1000.0f, 0.0f);
    EXPECT_FLOAT_EQ(spectrum.Value(along), spectrum.Value(across));

    WaveSpectrum::Settings phillips = MakeSettings(PHILLIPS, 10.0f, 0.0f, 0.0f);
    const float plain = WaveSpectrum(phillips).Value(along);
    phillips.confusedSea = true;
    // Along the wind the squared cosine is 1, so half the plain value matches a constant 0.5 in
    // its place, which is the mean of the squared cosine over all directions.
    EXPECT_FLOAT_EQ(WaveSpectrum(phillips).Value(along), 0.5f * plain);
}

TEST(WaveSpectrum, UnknownTypeGivesNothing)
{
    const WaveSpectrum spectrum(MakeSettings(7, 10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(spectrum.IsKnownType());
    EXPECT_EQ(spectrum.Value(SpectrumBin::Make(0.05f, 0.05f, 9.81f, 9.81f, 1000.0f, 0.0f)), 0.0f);
}

TEST(SpectrumBin, OriginIsFiniteAndUndirected)
{
    const SpectrumBin bin = SpectrumBin::Make(0.0f, 0.0f, 9.81f, 9.81f, 1000.0f, 0.0f);
    // The squared length has a floor of 1e-6 to keep divisions finite, while the unit vector and
    // angle stay 0 so that the bin favours no direction.
    EXPECT_EQ(bin.k2, 1e-6f);
    EXPECT_EQ(bin.khatx, 0.0f);
    EXPECT_EQ(bin.khatz, 0.0f);
    EXPECT_EQ(bin.angle, 0.0f);
    EXPECT_TRUE(std::isfinite(bin.omega) && std::isfinite(bin.jacobian) && std::isfinite(bin.period));
}

// Replays a fixed list of uniform numbers.
class ScriptedGenerator : public RandomNumberGenerator {
public:
    explicit ScriptedGenerator(std::deque<double> values) : values_(std::move(values)) {}
    // The requested range is ignored, so the scripted numbers must already lie in the range the
    // caller expects.
    double UniformRandomDouble(double, double) override
    {
        if (values_.empty()) return 0.75; // a valid draw, so a wrong loop still ends
        const double value = values_.front();
        values_.pop_front();
        ++draws;
        return value;
    }
    int UniformRandomIntRange(int a, int) override { return a; }
    void SetSeed(int) override {}
    // Counts scripted values only; the fallback value returned after the script has run out is not
    // counted.
    int draws = 0;

private:
    std::deque<double> values_;
};

TEST(GaussianPair, RejectsTheCentreAndTheCircle)
{
    // (0.5, 0.5) is the centre (w = 0: 0/0), (0.5, 1) lies on the circle;
    // (0.75, 0.5) gives x = (0.5, 0), w = 0.25.
    ScriptedGenerator generator({0.5, 0.5, 0.5, 1.0, 0.75, 0.5});
    float a = 0.0f, b = 0.0f;
    DrawGaussianPair(generator, a, b);
    // A rejected pair costs both of its numbers, so two rejections and one accepted pair use up
    // the whole script. A count above 6 is impossible, but a lower one shows that a bad pair was
    // accepted.
    EXPECT_EQ(generator.draws, 6);
    EXPECT_FLOAT_EQ(a, 0.5f * std::sqrt(-2.0f * std::log(0.25f) / 0.25f));
    EXPECT_EQ(b, 0.0f);
}

TEST(GaussianPair, DrawsStandardNormals)
{
    DefaultRandomNumberGenerator generator;
    generator.SetSeed(1234);
    const int pairs = 20000;
    double sum = 0.0, squares = 0.0, product = 0.0;
    for (int i = 0; i < pairs; ++i) {
        float a, b;
        DrawGaussianPair(generator, a, b);
        // Stops at the first bad pair, because a single NaN would spoil the three sums.
        ASSERT_TRUE(std::isfinite(a) && std::isfinite(b));
        sum += a + b;
        squares += a * a + b * b;
        product += a * b;
    }
    const double n = 2.0 * pairs;
    // The bounds are four standard errors. The mean of n normals varies by 1 / sqrt(n); their
    // squares have variance 2, hence sqrt(2 / n); the product has one sample per pair. For 20000
    // pairs the limits are 0.02, 0.028 and 0.028.
    EXPECT_NEAR(sum / n, 0.0, 4.0 / std::sqrt(n));
    EXPECT_NEAR(squares / n, 1.0, 4.0 * std::sqrt(2.0 / n));
    EXPECT_NEAR(product / pairs, 0.0, 4.0 / std::sqrt(double(pairs)));
}

} // namespace

// The vector sine and cosine of the per-frame evolution.
#include "water/Float4.h"

namespace {

TEST(Float4SinCos, MatchesTheLibraryOverTheUsedRange)
{
    double worst = 0.0;
    for (double x = -2000.0; x < 2000.0; x += 0.0137) {
        Marova::Float4::Vector s, c;
        // The lanes take different magnitudes and signs at once, so a lane that influences its
        // neighbours shows up as an error.
        const float xs[4] = {float(x), float(x * 0.01), float(-x * 0.5), float(x + 1e4)};
        Marova::Float4::SinCos(Marova::Float4::Load(xs), s, c);
        for (int lane = 0; lane < 4; ++lane) {
            // The reference uses the float the lane really holds, not x. Near 1e4 floats are about
            // 0.001 apart, so rounding the argument alone would exceed the tolerance.
            worst = std::max(worst, std::fabs(s[lane] - std::sin(double(xs[lane]))));
            worst = std::max(worst, std::fabs(c[lane] - std::cos(double(xs[lane]))));
        }
    }
    EXPECT_LT(worst, 2e-6);

    // Phases of a long run: w t reaches 1e5 after about nine hours at the
    // shortest waves of a 256 grid. The float argument is exact as given, so
    // its sine must be too.
    double far = 0.0;
    // Steps by a constant ratio to cover the decades evenly. The largest lane reaches about 3.9e6,
    // where neighbouring floats are 0.25 apart.
    for (double x = 6e4; x < 3e6; x *= 1.0007) {
        const float xs[4] = {float(x), float(-x), float(x * 1.3), float(x + 0.77)};
        Marova::Float4::Vector s, c;
        Marova::Float4::SinCos(Marova::Float4::Load(xs), s, c);
        for (int lane = 0; lane < 4; ++lane) {
            far = std::max(far, std::fabs(s[lane] - std::sin(double(xs[lane]))));
            far = std::max(far, std::fabs(c[lane] - std::cos(double(xs[lane]))));
        }
    }
    EXPECT_LT(far, 2e-6);

    Marova::Float4::Vector s, c;
    Marova::Float4::SinCos(Marova::Float4::Vector{0.0f, 1.5707964f, 3.1415927f, -1.5707964f}, s, c);
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    // Sine and cosine are flat at their extremes, so the rounding of pi to float does not show in
    // these lanes.
    EXPECT_NEAR(s[1], 1.0f, 1e-7);
    EXPECT_NEAR(c[2], -1.0f, 1e-7);
    EXPECT_NEAR(s[3], -1.0f, 1e-7);
}

} // namespace

namespace {

TEST(Float4Layout, InterleavesTransposesAndTriples)
{
    using Marova::Float4::Vector;
    // The tens digit names the vector and the units digit the lane, so a misplaced element can be
    // traced from its value.
    const Vector a{0, 1, 2, 3}, b{10, 11, 12, 13}, c{20, 21, 22, 23};
    float out[12];
    Marova::Float4::StoreTriples(out, a, b, c);
    const float triples[12] = {0, 10, 20, 1, 11, 21, 2, 12, 22, 3, 13, 23};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], triples[i]) << i;
    Marova::Float4::StoreComplex(out, a, b);
    const float pairs[8] = {0, 10, 1, 11, 2, 12, 3, 13};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], pairs[i]) << i;
    Vector r0 = a, r1 = b, r2 = c, r3{30, 31, 32, 33};
    // Works in place: r0[1] receives what was r1[0], and r2[3] what was r3[2].
    Marova::Float4::Transpose(r0, r1, r2, r3);
    EXPECT_EQ(r0[1], 10.0f);
    EXPECT_EQ(r2[3], 32.0f);
    EXPECT_EQ(r3[0], 3.0f);
}

} // namespace

#include "water/KVector.h"
#include "water/SpectrumEvolution.h"

#include "fft/FFTCPU.h"

#include <algorithm>
#include <complex>
#include <vector>

namespace {

// An n x n wave-vector table and a Gaussian H0 for the evolution tests.
struct EvolutionInputs {
    // The amplitudes have one more row and column than the table, so that the mirror (n - i, n -
    // j) of row or column 0 is still a valid index.
    explicit EvolutionInputs(int n) : table(n * n), h0((n + 1) * (n + 1))
    {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                Marova::KVector& v = table[j + i * n];
                // Zero wave number sits in the middle, at index n / 2. For n = 16 the columns run
                // from -0.8 to 0.7, and index 0 is the Nyquist line, which has no positive
                // partner.
                v.kx = (j - n / 2) * 0.1f;
                v.kz = (i - n / 2) * 0.1f;
                v.k = std::sqrt(v.kx * v.kx + v.kz * v.kz);
                v.omega = std::sqrt(9.81f * v.k);
                v.khatx = v.k > 0 ? v.kx / v.k : 0.0f;
                v.khatz = v.k > 0 ? v.kz / v.k : 0.0f;
            }
        }
        Marova::DefaultRandomNumberGenerator generator;
        generator.SetSeed(7);
        for (auto& value : h0) {
            float a, b;
            Marova::DrawGaussianPair(generator, a, b);
            value = {a, b};
        }
    }

    std::vector<Marova::KVector> table;
    std::vector<std::complex<float>> h0;
};

// The SIMD evolution (with its mirrored lower half) against the textbook
// formula evaluated element by element, on full and half-spectrum layouts
// (the half spectra symmetric on the Nyquist lines).
TEST(SpectrumEvolution, MatchesTheDirectFormula)
{
    const int n = 16;
    const EvolutionInputs inputs(n);
    const std::vector<Marova::KVector>& table = inputs.table;
    const std::vector<std::complex<float>>& h0 = inputs.h0;
    const float t = 13.7f;
    // Runs the full 16 columns, then the first 9, from kx = -0.8 up to and including 0. The table
    // keeps rows of n records in both passes.
    for (int columns : {n, n / 2 + 1}) {
        Marova::SpectrumEvolution evolution;
        ASSERT_TRUE(evolution.Allocate(Marova::SpectrumEvolution::TRANSFORM_ORDER, n, columns, n));
        evolution.SetWaveVectors(table.data());
        evolution.SetFrequencies(table.data());
        evolution.SetAmplitudes(h0.data(), n);
        std::vector<std::complex<float>> out[5];
        // Filling with 99 also exposes elements the evolution leaves unwritten, while the extra
        // last one must still hold 99 afterwards.
        for (auto& o : out) o.assign(n * columns + 1, {99.0f, 99.0f}); // one guard element
        evolution.Evolve(t, out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data());
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < columns; ++j) {
                const Marova::KVector& v = table[j + i * n];
                const double wt = double(v.omega) * t;
                const std::complex<double> e(std::cos(wt), std::sin(wt));
                // Evaluates h(k) e^(iwt) + conj(h(-k)) e^(-iwt). The mirror of (3, 5) is (13, 11)
                // for n = 16, and that of (0, 0) is (16, 16), in the extra row and column.
                auto evolved = [&](int row, int column) {
                    const std::complex<double> h(h0[row * (n + 1) + column]);
                    const std::complex<double> m(h0[(n - row) * (n + 1) + (n - column)]);
                    return h * e + std::conj(m) * std::conj(e);
                };
                const std::complex<double> ht = evolved(i, j);
                // A half spectrum holds the conjugate-symmetric part of the
                // full one: on the Nyquist lines the mean with the mirror's
                // conjugate, for derivatives across the line the half
                // difference. (Elsewhere the mirror is -k and both are ht.)
                std::complex<double> symmetric = ht, acrossX = ht, acrossZ = ht;
                if (columns < n && (i == 0 || j == 0)) {
                    // The modulo keeps the mirror of a Nyquist line on that line: (0, 3) pairs
                    // with (0, 13), not with row 16.
                    const std::complex<double> mirror = std::conj(evolved((n - i) % n, (n - j) % n));
                    symmetric = 0.5 * (ht + mirror);
                    // On column 0 the mirror has the same kx, not the opposite one. Conjugating i
                    // kx then flips the sign of the mirror's term, which turns the mean into a
                    // half difference. Row 0 does the same for kz.
                    acrossX = j == 0 ? 0.5 * (ht - mirror) : symmetric;
                    acrossZ = i == 0 ? 0.5 * (ht - mirror) : symmetric;
                }
                const std::complex<double> i1(0.0, 1.0);
                const std::complex<double> expected[5] = {symmetric, i1 * double(v.kx) * acrossX,
                                                          i1 * double(v.kz) * acrossZ, i1 * double(v.khatx) * acrossX,
                                                          i1 * double(v.khatz) * acrossZ};
                for (int f = 0; f < 5; ++f)
                    ASSERT_LT(std::abs(std::complex<double>(out[f][j + i * columns]) - expected[f]), 2e-5)
                        << columns << " field " << f << " at " << i << "," << j;
            }
        }
        for (auto& o : out) EXPECT_EQ(o.back(), std::complex<float>(99.0f, 99.0f));
    }
}

// What the CPU transform receives: each field's half spectrum, evolved
// straight into its input, must transform (real output) into the real part
// of the complex transform of the field's whole spectrum, which is what the
// water model's fields are. Square and oblong grids; 2 x 8 has no column
// between kx = 0 and the Nyquist column.
TEST(SpectrumEvolution, HalfSpectraTransformIntoTheFullSpectraFields)
{
    struct Grid {
        int rows, columns;
    };
    for (Grid grid : {Grid{16, 16}, Grid{8, 16}, Grid{16, 4}, Grid{2, 8}}) {
        const int rows = grid.rows, columns = grid.columns;
        // Serves only as a source of random amplitudes. Taking the larger dimension ensures it
        // holds at least (rows + 1) * (columns + 1) values.
        EvolutionInputs inputs(std::max(rows, columns));
        // A table of rows x columns records with the test's wave numbers.
        std::vector<Marova::KVector> table(rows * columns);
        std::vector<std::complex<float>> h0((rows + 1) * (columns + 1));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                Marova::KVector& v = table[j + i * columns];
                v.kx = (j - columns / 2) * 0.1f;
                // The spacing differs from that of kx, so mixing up the two axes changes the
                // result even on a square grid.
                v.kz = (i - rows / 2) * 0.13f;
                v.k = std::sqrt(v.kx * v.kx + v.kz * v.kz);
                v.omega = std::sqrt(9.81f * v.k);
                v.khatx = v.k > 0 ? v.kx / v.k : 0.0f;
                v.khatz = v.k > 0 ? v.kz / v.k : 0.0f;
            }
        for (std::size_t b = 0; b < h0.size(); ++b) h0[b] = inputs.h0[b];

        Marova::SpectrumEvolution full, half;
        ASSERT_TRUE(full.Allocate(Marova::SpectrumEvolution::TRANSFORM_ORDER, rows, columns, columns));
        ASSERT_TRUE(half.Allocate(Marova::SpectrumEvolution::HALF_SPECTRUM, rows, columns, columns));
        for (Marova::SpectrumEvolution* evolution : {&full, &half}) {
            evolution->SetWaveVectors(table.data());
            evolution->SetFrequencies(table.data());
            evolution->SetAmplitudes(h0.data(), rows);
        }
        const float t = 7.25f;
        std::vector<std::complex<float>> spectra[5];
        for (auto& spectrum : spectra) spectrum.resize(rows * columns);
        full.Evolve(t, spectra[0].data(), spectra[1].data(), spectra[2].data(), spectra[3].data(),
                    spectra[4].data());
        Marova::FFTCPU fft;
        // The transform takes the width first, the reverse of the order in Allocate; the oblong
        // grids would reveal a swap.
        ASSERT_TRUE(fft.Setup(columns, rows, 5, nullptr, false, false));
        // The half evolution may write past the spectrum proper, so its element count must fit
        // within the spare room of the transform's input.
        ASSERT_LE(half.Elements(), rows * (columns / 2 + 1) + fft.HalfSpectrumSpare());
        std::vector<float> fields[5];
        float* outputs[5];
        for (int f = 0; f < 5; ++f) {
            fields[f].assign(rows * columns, 0.0f);
            outputs[f] = fields[f].data();
        }
        ASSERT_TRUE(fft.InverseTransform2D(
            [&](std::complex<float>* const* inputs, int count) {
                ASSERT_EQ(count, 5);
                half.Evolve(t, inputs[0], inputs[1], inputs[2], inputs[3], inputs[4]);
                // Must follow Evolve. A real-output transform takes its input to be
                // conjugate-symmetric, which the evolved values need not be on the columns that
                // mirror onto themselves.
                for (int f = 0; f < 5; ++f) half.TakeHermitianParts(inputs[f]);
            },
            outputs, 5));

        const double pi = std::acos(-1.0);
        for (int f = 0; f < 5; ++f) {
            double largest = 0.0;
            std::vector<double> expected(rows * columns);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x) {
                    // A direct sum over the whole spectrum in double precision, free of any FFT
                    // ordering. It costs the square of the grid size, 65536 terms per field at 16
                    // x 16, so the grids must stay small.
                    std::complex<double> sum = 0.0;
                    for (int i = 0; i < rows; ++i)
                        for (int j = 0; j < columns; ++j)
                            sum += std::complex<double>(spectra[f][j + i * columns])
                                   * std::polar(1.0, 2.0 * pi * (double(i * y) / rows + double(j * x) / columns));
                    // Zero wave number lies at index n / 2, which multiplies the plain sum by
                    // (-1)^x and (-1)^y. This sign removes that shift.
                    expected[x + y * columns] = ((x + y) % 2 ? -1.0 : 1.0) * sum.real();
                    largest = std::max(largest, std::abs(sum.real()));
                }
            // The tolerance scales with the field's largest value and with the number of FFT
            // stages: for 256 points log2 is 8, so it is 1.6e-5 of the peak.
            for (int u = 0; u < rows * columns; ++u)
                ASSERT_NEAR(fields[f][u], expected[u], 2e-6 * largest * std::log2(rows * columns))
                    << rows << "x" << columns << " field " << f << " at " << u;
        }
    }
}

} // namespace
