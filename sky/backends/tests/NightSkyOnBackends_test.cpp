// The analytic sky at night on the real OpenGL back-ends in a headless
// context: looking up on a clear, moonless night the frame is dark with many
// small bright points, more of them through a wider view; light pollution
// brightens the background; at noon no stars are drawn.
#include "support/SkyViewFixture.h"

namespace BackendTest {
namespace {

using Welkara::Vector3;

class NightSkyOnBackends : public SkyViewFixture {
protected:
    // Star points are single pixels: a larger frame separates them.
    NightSkyOnBackends() : SkyViewFixture(128) {}

    // Local midnight at the library's default place (30 N, 122 W, UTC-8 with
    // daylight saving) on 2011-08-29, the day of a new moon: the moon sets
    // with the sun.
    static Welkara::LocalTime MoonlessMidnight()
    {
        Welkara::LocalTime time;
        time.SetYear(2011);
        time.SetMonth(8);
        time.SetDay(29);
        time.SetHour(0);
        time.SetMinute(0);
        time.SetSeconds(0.0);
        return time;
    }

    GreyFrame LookUp(double fieldOfViewDegrees, const Welkara::SkyDrawingParameters& parameters)
    {
        return DrawToward(Vector3(0, 1, 0), Vector3(0, 0, -1), fieldOfViewDegrees, parameters);
    }
};

// Points standing this far above their neighbours' mean count as stars: a
// white star of about magnitude 4 (stars add their light to the sky).
constexpr double kStarContrast = 6.0 / 255.0;

TEST_P(NightSkyOnBackends, MoonlessNightIsDarkWithManyStars)
{
    SetTimeAndPlace(MoonlessMidnight(), Welkara::Location());
    ASSERT_LT(ElevationDegrees(GetEphemeris()->sunHorizon), -18.0) << "astronomical night";
    ASSERT_LT(ElevationDegrees(GetEphemeris()->moonHorizon), -5.0) << "the moon is down";

    const Welkara::SkyDrawingParameters parameters;
    const GreyFrame wide = LookUp(90.0, parameters);
    const GreyFrame narrow = LookUp(45.0, parameters);
    Welkara::SkyDrawingParameters noStars;
    noStars.drawStars = false;
    const GreyFrame wideWithoutStars = LookUp(90.0, noStars);

    // A dark navy: about (11, 22, 35) of 255 overhead, the display gamma
    // lifting a luminance of a few thousandths of the display's maximum.
    EXPECT_LT(wide.Median(), 0.15) << "the background is dark";
    const int wideStars = wide.CountPeaks(kStarContrast);
    const int narrowStars = narrow.CountPeaks(kStarContrast);
    EXPECT_GE(wideStars, 40);
    // The 90-degree view covers 2.1 steradians, the 45-degree one 0.56;
    // stars are not spread evenly, hence the margin.
    EXPECT_GT(wideStars, 2 * narrowStars) << "narrow view " << narrowStars;
    EXPECT_GE(narrowStars, 8);
    EXPECT_EQ(wideWithoutStars.CountPeaks(kStarContrast), 0) << "the points are the stars";
    EXPECT_NEAR(wideWithoutStars.Median(), wide.Median(), 2.0 / 255.0) << "stars are points, not a glow";
}

TEST_P(NightSkyOnBackends, LightPollutionBrightensTheBackgroundAndHidesTheStars)
{
    SetTimeAndPlace(MoonlessMidnight(), Welkara::Location());
    const GreyFrame clean = LookUp(90.0, Welkara::SkyDrawingParameters());
    const int cleanStars = clean.CountPeaks(kStarContrast);

    // The façade gives the sky its pollution before each update, and the
    // same amount to the sky pass, where the stars fade out toward
    // "star-maximum-light-pollution" (0.01). The eye adapts to the brighter
    // sky, so the background need not keep rising with the pollution.
    for (const double pollution : {1e-4, 1e-3, 1e-2}) {
        SCOPED_TRACE(::testing::Message() << "pollution " << pollution);
        sky_->SetLightPollution(pollution);
        Relight();
        Welkara::SkyDrawingParameters polluted;
        polluted.lightPollution = static_cast<float>(pollution);
        const GreyFrame frame = LookUp(90.0, polluted);
        EXPECT_GT(frame.Median(), clean.Median() + 0.2) << "clean " << clean.Median();
        const int stars = frame.CountPeaks(kStarContrast);
        if (pollution >= 1e-2) EXPECT_EQ(stars, 0) << "no star shows through";
        else EXPECT_GT(stars, cleanStars / 3) << "bright stars still show; clean " << cleanStars;
    }
}

TEST_P(NightSkyOnBackends, NoonSkyHasNoStars)
{
    Welkara::LocalTime noon = MoonlessMidnight();
    noon.SetHour(12);
    SetTimeAndPlace(noon, Welkara::Location());
    ASSERT_GT(ElevationDegrees(GetEphemeris()->sunHorizon), 30.0);

    // Away from the sun, which stands high in the south.
    const Vector3 north(0, 0.5, -1);
    Welkara::SkyDrawingParameters withStars, withoutStars;
    withoutStars.drawStars = false;
    const GreyFrame day = DrawToward(north, Vector3(0, 1, 0), 90.0, withStars);
    const GreyFrame plain = DrawToward(north, Vector3(0, 1, 0), 90.0, withoutStars);
    EXPECT_GT(day.Median(), 0.4) << "a bright sky";
    EXPECT_EQ(day.CountPeaks(kStarContrast), 0);
    EXPECT_EQ(day.Minus(plain).CountAbove(1.0 / 255.0), 0) << "asking for stars changes nothing by day";
}

INSTANTIATE_TEST_SUITE_P(Modules, NightSkyOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
