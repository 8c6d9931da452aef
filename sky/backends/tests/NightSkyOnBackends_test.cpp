// The analytic sky at night on the real OpenGL back-ends in a headless
// context: looking up on a clear, moonless night the frame is dark with many
// small bright points, more of them through a wider view, each catalogued
// star where it stands in the sky and as bright as its magnitude makes it,
// with the star program and without; light pollution brightens the
// background; a moonlit sky is dark and colourless even toward the moon; at
// noon no stars are drawn.
#include "model/StarCatalogue.h"
#include "model/StarField.h"
#include "model/Stars.h"
#include "support/RgbFrame.h"
#include "support/SkyViewFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

    // A catalogued star in the frame looking up through a 90-degree view.
    struct StarInFrame {
        double x, y;
        double magnitude;
        double rgb[3];  // the light it adds, before the framebuffer's clamp
    };

    // Every star of the catalogue that lands in the frame with no other star
    // or planet within three pixels, and the light the brightness rule gives
    // it: B(m) / B(3) at most 1, B(m) = 0.05 exp(-0.921 m), in its
    // catalogue colour with the star program, in grey without.
    std::vector<StarInFrame> IsolatedStarsLookingUp(bool program) const
    {
        const Welkara::Camera camera = ViewToward(Vector3(0, 1, 0), Vector3(0, 0, -1), 90.0);
        const Welkara::Stars& stars = *sky_->stars;
        const Welkara::Ephemeris& ephemeris = *GetEphemeris();
        Welkara::StarField::Frames frames;
        frames.equatorialToHorizon = ephemeris.equatorialToHorizon;
        const Welkara::Matrix3 toView = Welkara::StarField::EquatorialToView(frames);
        auto place = [&](const Welkara::StarRecord& record, double* x, double* y) {
            double p[3];
            Welkara::StarField::Position(record, stars.GetLastStarUpdate(), 1.0, p);
            return ToFrame(camera, toView * Vector3(p[0], p[1], p[2]), x, y);
        };

        std::vector<StarInFrame> all;
        const Welkara::StarRecord* records = stars.GetCatalogue()->GetRecords();
        for (int i = 0; i < stars.GetRecordCount(); ++i) {
            StarInFrame s{0, 0, records[i].magnitude, {}};
            if (!place(records[i], &s.x, &s.y)) continue;
            const double b = std::min(1.0, Welkara::StarField::Brightness(s.magnitude) /
                                               Welkara::StarField::Brightness(3.0));
            const unsigned char colour[3] = {records[i].red, records[i].green, records[i].blue};
            for (int c = 0; c < 3; ++c) s.rgb[c] = program ? b * colour[c] / 255.0 : b;
            all.push_back(s);
        }
        const size_t starCount = all.size();
        for (int planet : {0, 1, 3, 4, 5}) {
            Welkara::StarRecord record{0, 0, 0, 0, 0, 0, 0, 0};
            ephemeris.GetPlanet(planet, &record.rightAscension, &record.declination, &record.magnitude);
            StarInFrame s{0, 0, record.magnitude, {}};
            if (place(record, &s.x, &s.y)) all.push_back(s);
        }

        std::vector<StarInFrame> isolated;
        for (size_t i = 0; i < all.size(); ++i) {
            const StarInFrame& s = all[i];
            if (i >= starCount || s.x < 4 || s.y < 4 || s.x > size_ - 4 || s.y > size_ - 4) continue;
            bool alone = true;
            for (size_t j = 0; j < all.size() && alone; ++j)
                alone = j == i || std::max(std::fabs(all[j].x - s.x), std::fabs(all[j].y - s.y)) > 3.0;
            if (alone) isolated.push_back(s);
        }
        return isolated;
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

    // Near black, a trace bluer than grey: about (14, 14, 15) of 255
    // overhead, the night vision's blue-grey at a few thousandths of the
    // display's maximum, lifted by the display gamma.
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

TEST_P(NightSkyOnBackends, EveryStarShowsWhereItStandsAsBrightAsItsMagnitude)
{
    for (const bool program : {true, false}) {
        SCOPED_TRACE(program ? "with the star program" : "without programs");
        if (!program) UseSkyWithoutPrograms();
        SetTimeAndPlace(MoonlessMidnight(), Welkara::Location());
        Welkara::SkyDrawingParameters noStars;
        noStars.drawStars = false;
        LookUp(90.0, noStars);
        const RgbFrame sky(gl_);
        LookUp(90.0, Welkara::SkyDrawingParameters());
        const RgbFrame night(gl_);
        SavePicture(program ? "moonless-night" : "moonless-night-without-programs");

        int checked = 0, faint = 0;
        for (const StarInFrame& star : IsolatedStarsLookingUp(program)) {
            // The point lights the pixel it falls in (or, right on an edge,
            // its neighbour): the brightest change around it.
            const int x0 = static_cast<int>(std::floor(star.x)), y0 = static_cast<int>(std::floor(star.y));
            int x = x0, y = y0;
            double most = -1.0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    double added = 0.0;
                    for (int c = 0; c < 3; ++c) added += night.At(x0 + dx, y0 + dy, c) - sky.At(x0 + dx, y0 + dy, c);
                    if (added > most) {
                        most = added;
                        x = x0 + dx;
                        y = y0 + dy;
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                const double background = sky.At(x, y, c);
                const double expected = std::min(1.0, background + star.rgb[c]) - background;
                EXPECT_NEAR(night.At(x, y, c) - background, expected, 3.0 / 255.0 + 0.05 * expected)
                    << "magnitude " << star.magnitude << " at " << star.x << ", " << star.y << " channel " << c;
            }
            ++checked;
            if (star.magnitude >= 4.5) ++faint;
        }
        EXPECT_GE(checked, 80);
        EXPECT_GE(faint, 30) << "stars of the catalogue's faint end, magnitude 4.5 to 5";
    }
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

TEST_P(NightSkyOnBackends, AMoonlitSkyIsDarkAndNotWarmEvenTowardTheMoon)
{
    // The demo tour's midnight: 2006-08-15 at 00:30, the waning moon (six
    // tenths lit) some 14 degrees up in the east.
    Welkara::LocalTime time = MoonlessMidnight();
    time.SetYear(2006);
    time.SetDay(15);
    time.SetMinute(30);
    SetTimeAndPlace(time, Welkara::Location());
    Vector3 moon = GetEphemeris()->moonHorizon;
    moon.Normalize();
    ASSERT_GT(ElevationDegrees(moon), 10.0);

    // The sky box alone, 15 degrees up toward the moon: its glow over the
    // horizon is where the moonlit sky's own colour is warmest.
    Welkara::SkyDrawingParameters skyOnly;
    skyOnly.drawSunAndMoon = false;
    skyOnly.drawStars = false;
    const Vector3 target(moon.x, 0.27 * std::hypot(moon.x, moon.z), moon.z);
    DrawToward(target, Vector3(0, 1, 0), 60.0, skyOnly);
    SavePicture("tour-midnight-toward-the-moon");
    const RgbColor mean = RgbFrame(gl_).Mean(0, 0, size_, size_);
    // The eye sees by its rods at these levels: a dark blue-grey, never the
    // olive or brown of the daylight colour the moon's sky light carries.
    EXPECT_LT(mean.Brightness(), 0.2) << mean.r << " " << mean.g << " " << mean.b;
    EXPECT_GE(mean.b, mean.r - 1.0 / 255.0) << mean.r << " " << mean.g << " " << mean.b;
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
    // Above the horizon, whose bright row over the dark under it is no star.
    double x = 0, horizon = 0;
    ASSERT_TRUE(ToFrame(ViewToward(north, Vector3(0, 1, 0), 90.0), Vector3(0, 0, -1), &x, &horizon));
    const int lowest = static_cast<int>(horizon) + 3;
    GreyFrame sky(day.Width(), day.Height() - lowest);
    for (int y = 0; y < sky.Height(); ++y)
        for (int column = 0; column < sky.Width(); ++column) sky.At(column, y) = day.At(column, lowest + y);
    EXPECT_EQ(sky.CountPeaks(kStarContrast), 0);
    EXPECT_EQ(day.Minus(plain).CountAbove(1.0 / 255.0), 0) << "asking for stars changes nothing by day";
}

INSTANTIATE_TEST_SUITE_P(Modules, NightSkyOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
