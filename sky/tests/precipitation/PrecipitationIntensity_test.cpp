// The rates of rain, snow and sleet: clamping, particle counts, fall speeds,
// visibility and their caches, against values worked out from the drop-size
// and visibility formulas; the rain streaks' brightness table and
// oscillation periods.
#include "support/WeatherFixture.h"

#include "clouds/precipitation/Rain.h"
#include "clouds/precipitation/Sleet.h"
#include "clouds/precipitation/Snow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using Welkara::Rain;
using Welkara::Sleet;
using Welkara::Snow;
using Welkara::Vector3;

class PrecipitationIntensityTest : public WelkaraTest::WeatherFixture {
protected:
    // Small pools: the counts are shares of them.
    PrecipitationIntensityTest()
        : WeatherFixture("rain-max-particles = 100000\nsnow-max-particles = 100000\nsleet-max-particles = 100000\n")
    {
    }

    template <typename T>
    std::vector<int> Counts(const T& p)
    {
        std::vector<int> counts;
        for (int i = 0; i < p.GetSizeCount(); ++i) counts.push_back(p.GetBinCount(i));
        return counts;
    }
};

TEST_F(PrecipitationIntensityTest, HeavyRainIsClampedAndFollowsTheDropSizeDistribution)
{
    Rain rain(atmosphere_.GetFrameContext(), Vector3(), Stream());
    rain.SetIntensity(45.0);
    EXPECT_EQ(rain.GetIntensity(), 30.0);
    // 8000 exp(-0.041 x 30^-0.21 x d) over d = 1, 1.5 .. 5 mm, shares of 100000.
    EXPECT_EQ(Counts(rain), (std::vector<int>{11562, 11446, 11332, 11219, 11107, 10996, 10886, 10777, 10670}));
    const std::vector<int> counts = Counts(rain);
    EXPECT_GT(std::accumulate(counts.begin(), counts.end(), 0), 100000 - 9);
    // (3.778 d)^0.67 m/s.
    EXPECT_NEAR(rain.GetFallSpeed(0), 2.4365, 1e-4);
    EXPECT_NEAR(rain.GetFallSpeed(8), 7.1627, 1e-4);
    EXPECT_DOUBLE_EQ(rain.GetDropSize(8), 5.0);
    // 11.6 x 30^-0.63 km, and 3.91 / metres / 1.3 per metre.
    EXPECT_NEAR(rain.GetVisibility(), 1.36104, 1e-5);
    EXPECT_NEAR(rain.GetVisibilityTerm(), 0.00220984, 1e-8);

    // A third of the ceiling uses a third of the pool and sees twice as far.
    rain.SetIntensity(10.0);
    EXPECT_EQ(Counts(rain), (std::vector<int>{3893, 3844, 3796, 3748, 3701, 3655, 3609, 3563, 3519}));
    EXPECT_NEAR(rain.GetVisibilityTerm(), 0.00110605, 1e-8);
}

TEST_F(PrecipitationIntensityTest, NoRainHasNoVisibilityTermAndKeepsTheCache)
{
    Rain rain(atmosphere_.GetFrameContext(), Vector3(), Stream());
    EXPECT_EQ(rain.GetIntensity(), -1.0) << "a new rain draws nothing";
    rain.SetIntensity(10.0);
    const double term = rain.GetVisibilityTerm();
    rain.SetIntensity(-3.0);
    EXPECT_EQ(rain.GetIntensity(), 0.0);
    EXPECT_EQ(rain.GetVisibilityTerm(), 0.0);
    rain.SetIntensity(10.0);
    EXPECT_EQ(rain.GetVisibilityTerm(), term);
}

TEST_F(PrecipitationIntensityTest, RatesTooSmallForAnyDropOrNaNFallAsNone)
{
    // 1e-100 mm/h made every drop weight 0 and each count 0 / 0, a NaN
    // converted to int; NaN fell at the ceiling.
    Rain rain(atmosphere_.GetFrameContext(), Vector3(), Stream());
    Sleet sleet(atmosphere_.GetFrameContext(), Vector3(), Stream());
    Welkara::Precipitation* kinds[] = {&rain, &sleet};
    for (Welkara::Precipitation* p : kinds) {
        p->SetIntensity(10.0);
        const double term = p->GetVisibilityTerm();
        const std::vector<int> counts = p == &rain ? Counts(rain) : Counts(sleet);
        for (double rate : {1e-100, 1.37e-312, std::nan("")}) {
            p->SetIntensity(rate);
            EXPECT_EQ(p->GetIntensity(), 0.0) << rate;
            EXPECT_EQ(p->GetVisibilityTerm(), 0.0) << rate;
            p->SetIntensity(10.0);
            EXPECT_EQ(p->GetVisibilityTerm(), term) << "the cache holds";
            EXPECT_EQ(p == &rain ? Counts(rain) : Counts(sleet), counts);
        }
    }
    // A rate whose weights are still numbers keeps it, with no drops.
    rain.SetIntensity(1e-15);
    EXPECT_EQ(rain.GetIntensity(), 1e-15);
    EXPECT_EQ(Counts(rain), std::vector<int>(9, 0));
}

TEST_F(PrecipitationIntensityTest, TheVelocityFactorSpeedsRainButNotSleet)
{
    Welkara::Configuration::Set("rain-velocity-factor", "2");
    Rain rain(atmosphere_.GetFrameContext(), Vector3(), Stream());
    Sleet sleet(atmosphere_.GetFrameContext(), Vector3(), Stream());
    rain.SetIntensity(5.0);
    sleet.SetIntensity(5.0);
    EXPECT_NEAR(rain.GetFallSpeed(0), 2.0 * 2.4365, 1e-4);
    EXPECT_NEAR(sleet.GetFallSpeed(1), 2.4365, 1e-4) << "a 1 mm pellet";
}

TEST_F(PrecipitationIntensityTest, SleetHasSixSizesAndTheRainsVisibility)
{
    Sleet sleet(atmosphere_.GetFrameContext(), Vector3(), Stream());
    sleet.SetIntensity(45.0);
    EXPECT_EQ(sleet.GetIntensity(), 30.0);
    EXPECT_EQ(Counts(sleet), (std::vector<int>{17087, 16916, 16748, 16580, 16415, 16251}));
    EXPECT_DOUBLE_EQ(sleet.GetDropSize(0), 0.5);
    EXPECT_DOUBLE_EQ(sleet.GetDropSize(5), 3.0);
    EXPECT_NEAR(sleet.GetFallSpeed(0), 1.53135, 1e-5);
    EXPECT_NEAR(sleet.GetVisibilityTerm(), 0.00220984, 1e-8);
}

TEST_F(PrecipitationIntensityTest, SnowFallsAtTheSpeedOfItsWetnessWithMoreLargeFlakes)
{
    Snow snow(atmosphere_.GetFrameContext(), Vector3(), Stream());
    snow.SetIntensity(5.0);
    EXPECT_EQ(snow.GetIntensity(), 3.0);
    // Weights exp(0.16 k), k = 1..6: the larger flakes are the more numerous.
    const double expected[6] = {10765.73, 12633.70, 14825.78, 17398.22, 20417.00, 23959.57};
    double total = 0.0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(snow.GetBinCount(i), expected[i], 0.01) << i;
        total += snow.GetBinCount(i);
    }
    EXPECT_NEAR(total, 100000.0, 1e-6);
    EXPECT_EQ(snow.GetFallSpeed(), 1.0);
    // Dry: 0.017 x 1.3 x 100 / (3 x 0.1 / 3600) x 0.01 metres.
    EXPECT_NEAR(snow.GetVisibility(), 265.2, 1e-9);
    EXPECT_NEAR(snow.GetVisibilityTerm(), 0.0113412, 1e-7);

    // Wetness alone recomputes: twice the speed, the density of wet snow.
    snow.SetWet(true);
    snow.SetIntensity(3.0);
    EXPECT_EQ(snow.GetFallSpeed(), 2.0);
    EXPECT_NEAR(snow.GetVisibility(), 2246.4, 1e-9);

    snow.SetIntensity(0.0);
    EXPECT_EQ(snow.GetVisibilityTerm(), 0.0);
}

TEST_F(PrecipitationIntensityTest, TimeStepsStayWithinTheirRange)
{
    Welkara::Configuration::Set("precip-max-dt", "0.1");
    Rain rain(atmosphere_.GetFrameContext(), Vector3(), Stream());
    EXPECT_DOUBLE_EQ(rain.ClampTimeStep(0.0), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(rain.ClampTimeStep(0.03), 0.03);
    EXPECT_DOUBLE_EQ(rain.ClampTimeStep(2.0), 0.1);
}

TEST(RainStreaks, OscillationPeriodsFollowTheDropSizes)
{
    // 1 / sqrt(0.5824 / (4 pi^2 1000 a^3)) for a = 1 mm and 5 mm.
    EXPECT_NEAR(Welkara::DropOscillationPeriod(0), 0.00823321, 1e-8);
    EXPECT_NEAR(Welkara::DropOscillationPeriod(8), 0.0920501, 1e-7);
}

TEST(RainStreaks, TheBrightnessTableReadsFiveLinesOfTenNumbers)
{
    struct Case {
        const char* text;
        int index;
        float expected;
    };
    const Case cases[] = {
        {"0.5 0.25\n", 1, 0.25f},
        {"1\t2\r\n3 4\n", 10, 3.0f},                           // tabs and carriage returns separate
        {"1 2 3 4 5 6 7 8 9 10 11\n12\n", 10, 12.0f},          // the eleventh number is ignored
        {"\n\n\n\n7\n", 40, 7.0f},                             // empty lines count
        {"1\n1\n1\n1\n1\n9\n", 49, 0.0f},                     // a sixth line is ignored
        {"2,5\n", 0, 2.0f},                                    // read in the "C" locale
    };
    for (const Case& c : cases) {
        Welkara::Color scale[50];
        Welkara::ReadStreakBrightness(c.text, scale);
        EXPECT_EQ(scale[c.index].r, c.expected) << c.text;
        EXPECT_EQ(scale[c.index].b, c.expected) << c.text;
    }
    Welkara::Color scale[50];
    Welkara::ReadStreakBrightness("0.8\n", scale);
    EXPECT_EQ(scale[0].a, 1.0f);
}

} // namespace
