// Where the scenery and the clouds meet the horizon, drawn headless at the
// gallery's size: the far hills and the far sea beyond the overcast take the
// haze of the sky around them, no brighter than the sky above, and a cumulus
// deck that follows the eye fades into the horizon rather than ending along
// a line above it. By day and at night, and the deck at dawn too: at dawn
// the sky at the horizon differs across the view far more than the one fog
// colour the scenery takes can follow.
#include "support/TourPictures.h"

#include "base/SceneFlags.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace TourPictures;

// The view's sky and scenery lie above the info bar.
constexpr int kSceneRows = 270;

struct TimeOfDay {
    const char* name;
    int hour, minute;
};
constexpr TimeOfDay kAfternoon{"afternoon", 14, 0}, kDawn{"dawn", 6, 30}, kNight{"night", 0, 30};

// The row the horizon crosses in a view looking down by pitch degrees (the
// scene's 30-degree field of view).
int HorizonRow(double pitch)
{
    const double halfHeight = kHeight / 2.0;
    return static_cast<int>(std::lround(halfHeight * (1.0 - std::tan(pitch * M_PI / 180.0) / std::tan(M_PI / 12.0))));
}

// The topmost row of a column from which a frame with something drawn
// differs from the frame without it for four rows; -1 where it never does.
int OutlineRow(const Brightness& with, const Brightness& without, int x)
{
    for (int y = 0; y + 4 < kSceneRows; ++y) {
        bool differs = true;
        for (int i = 0; i < 4; ++i) differs = differs && with.Difference(without, x, y + i) > 3.0;
        if (differs) return y;
    }
    return -1;
}

double MeanOfRows(const Brightness& frame, int x, int first, int last)
{
    double sum = 0.0;
    for (int y = first; y <= last; ++y) sum += frame.At(x, y);
    return sum / (last - first + 1);
}

double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * (values.size() - 1))];
}

class Horizon : public TourPictureTest {
protected:
    // The hour on the tour's own date.
    void SetHour(const TimeOfDay& time)
    {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, seconds = 0, zone = 0;
        bool summer = false;
        Scene().GetTime(year, month, day, hour, minute, seconds, zone, summer);
        Scene().SetTime(year, month, day, time.hour, time.minute, 0, zone, summer);
    }

    // The view with and without a deck (or the terrain), saved with the first.
    void DrawWithAndWithout(const std::string& name, const std::function<void(bool)>& show, Brightness* with,
                            Brightness* without)
    {
        show(true);
        *with = Brightness(Settle());
        view.Save(name);
        show(false);
        *without = Brightness(Settle(1));
        show(true);
    }
};

// The far hills at step 22 stand a degree or two above the horizon, fogged
// to its colour: that was the sky's white at the horizon itself, some 20
// levels brighter than the sky just above them (28 at most, by afternoon), a
// pale wall with a crisp outline. Fogged to the sky's colour a hundredth
// above the horizon they stand out by the sky's own gradient over their
// height at most.
TEST_F(Horizon, TheDistantHillsAreNoBrighterThanTheSkyAboveThem)
{
    Open("");
    RunTo(22, 1100);
    for (const TimeOfDay& time : {kAfternoon, kNight}) {
        SetHour(time);
        Brightness with({}), without({});
        DrawWithAndWithout(std::string("hills-") + time.name, [](bool on) { g_drawTerrain = on; }, &with, &without);
        std::vector<double> contrast;
        for (int x = 0; x < kWidth; ++x) {
            const int y = OutlineRow(with, without, x);
            if (y >= 4) contrast.push_back(MeanOfRows(with, x, y + 1, y + 3) - MeanOfRows(with, x, y - 4, y - 2));
        }
        ASSERT_GT(contrast.size(), kWidth / 2u) << time.name;
        const double median = Quantile(contrast, 0.5), high = Quantile(contrast, 0.9);
        std::printf("%s: the hills stand %.1f levels over the sky above them in the median, %.1f in nine columns of ten\n",
                    time.name, median, high);
        EXPECT_LT(median, 5.0) << time.name;
        EXPECT_LT(high, 12.0) << time.name;
    }
}

// From 5700 m over the overcast (step 29) the far sea shows between the
// deck's far edge and the sky, fogged to the horizon's colour: the sky's
// white at the horizon made it a flat band with a firm upper edge, brighter
// than the sky a degree up by 16 levels by afternoon.
TEST_F(Horizon, TheFarSeaOverTheOvercastIsNoBrighterThanTheSkyAboveIt)
{
    Open("overcast");
    RunTo(29, 2100);
    const int horizon = HorizonRow(Scene().Camera().pitch);
    Welkara::CloudLayer* decks[] = {Scene().GetTourOvercast(), Scene().GetTourUpperOvercast()};
    auto show = [&](bool on) {
        for (Welkara::CloudLayer* deck : decks)
            if (deck) deck->SetEnabled(on, 0, nullptr, on);
    };
    ASSERT_NE(decks[0], nullptr);
    for (const TimeOfDay& time : {kAfternoon, kNight}) {
        SetHour(time);
        Brightness with({}), without({});
        DrawWithAndWithout(std::string("overcast-") + time.name, show, &with, &without);
        std::vector<double> contrast;
        for (int x = 0; x < kWidth; ++x) {
            const int edge = OutlineRow(with, without, x);
            if (edge > horizon + 3)
                contrast.push_back(MeanOfRows(with, x, horizon + 1, edge - 2) -
                                   MeanOfRows(with, x, horizon - 13, horizon - 11));
        }
        ASSERT_GT(contrast.size(), kWidth / 2u) << time.name;
        const double median = Quantile(contrast, 0.5), high = Quantile(contrast, 0.9);
        std::printf("%s: the band stands %.1f levels over the sky a degree up in the median, %.1f in nine columns "
                    "of ten\n", time.name, median, high);
        EXPECT_LT(high, 8.0) << time.name;
    }
}

// In interactive mode, level at noon toward the open sea, the far bases of
// the cumulus deck (the eye 200 m under them) all lie within half a degree
// of the horizon; the deck ended there along a line over the far sea's haze,
// the rows' mean brightness jumping by 22 levels from one row to the next
// (17 with the far sea fogged to the sky's colour a hundredth up).
TEST_F(Horizon, TheInteractiveCumulusDeckFadesIntoTheHorizon)
{
    HeadlessOptions options;
    options.interactive = true;
    options.clock = [this] { return now; };
    std::string error;
    ASSERT_TRUE(DeckChoice::Parse("cumulus", options.decks, error)) << error;
    ASSERT_TRUE(view.Open(kWidth, kHeight, error, options)) << error;
    const auto& decks = Scene().GetAtmosphere()->GetConditions()->GetCloudLayers();
    const auto found = decks.find(Scene().GetCumulusHandle());
    ASSERT_NE(found, decks.end());
    Welkara::CloudLayer* deck = found->second;
    CameraPose pose = Scene().Camera();
    pose.yaw = -20.0;
    pose.pitch = 0.0;
    Scene().SetCamera(pose);
    const int horizon = HorizonRow(0.0);
    for (const TimeOfDay& time : {TimeOfDay{"noon", 12, 0}, kDawn, kNight}) {
        SetHour(time);
        Brightness with({}), without({});
        DrawWithAndWithout(std::string("deck-") + time.name,
                           [&](bool on) { deck->SetEnabled(on, 0, nullptr, on); }, &with, &without);
        // The rows' mean over the columns where the view without the deck
        // runs smoothly over the horizon (the sky, the far sea's haze), from
        // a degree above it to a third below.
        std::vector<double> rows(17, 0.0);
        int columns = 0;
        for (int x = 0; x < kWidth; ++x) {
            double clear = 0.0;
            for (int y = horizon - 12; y < horizon + 4; ++y)
                clear = std::max(clear, std::fabs(without.At(x, y + 1) - without.At(x, y)));
            if (clear >= 8.0) continue;
            ++columns;
            for (int i = 0; i < 17; ++i) rows[i] += with.At(x, horizon - 12 + i);
        }
        ASSERT_GT(columns, kWidth / 2) << time.name;
        double step = 0.0;
        for (int i = 1; i < 17; ++i) step = std::max(step, std::fabs(rows[i] - rows[i - 1]) / columns);
        std::printf("%s: the rows' mean changes by %.1f levels at most from one row to the next\n", time.name, step);
        EXPECT_LT(step, 12.0) << time.name;
    }
}

} // namespace
