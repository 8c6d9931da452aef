// The cumulus deck's bases by night and at dawn, drawn headless at the
// gallery's size: a base takes a floor of the sky light that reaches it, so
// under a dark sky it stays no brighter than the cloud above it, where a floor
// fixed for the day drew a pale band along the bottom of every cloud.
#include "support/TourPictures.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace TourPictures;

// The corner of the overlay's logo (top right), drawn over the clouds.
constexpr int kLogoLeft = 495;
constexpr int kLogoBottom = 80;
// The view's sky lies above the info bar.
constexpr int kSkyRows = 270;
// A pale band: a pixel brighter by 12 levels than the cloud from 8 to 14 rows
// above it and than whatever lies as far below, running on across twelve
// columns or more. A base band is a few rows high at this size.
constexpr int kNear = 8;
constexpr int kFar = 14;
constexpr double kPale = 12.0;
constexpr int kRunColumns = 12;

// The columns of the view that a pale band crosses.
double PaleBandColumns(const Brightness& clouds, const Brightness& sky)
{
    std::vector<char> isCloud(kWidth * kHeight, 0), pale(kWidth * kHeight, 0);
    for (int y = 0; y < kSkyRows; ++y)
        for (int x = 0; x < kWidth; ++x) isCloud[y * kWidth + x] = clouds.Difference(sky, x, y) > 6.0;
    auto brightest = [&](int x, int from, int to) {
        double most = 0.0;
        for (int y = from; y <= to; ++y) most = std::max(most, clouds.At(x, y));
        return most;
    };
    for (int y = kFar; y < kSkyRows - kFar; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!isCloud[y * kWidth + x] || (x >= kLogoLeft && y < kLogoBottom)) continue;
            bool cloudAbove = true;
            for (int i = kNear; i <= kFar; ++i) cloudAbove = cloudAbove && isCloud[(y - i) * kWidth + x];
            const double lifted = clouds.At(x, y) - kPale;
            pale[y * kWidth + x] = cloudAbove && lifted >= brightest(x, y - kFar, y - kNear) &&
                                   lifted >= brightest(x, y + kNear, y + kFar);
        }
    std::vector<char> crossed(kWidth, 0);
    for (int y = 0; y < kSkyRows; ++y)
        for (int x = 0; x < kWidth;) {
            int end = x;
            while (end < kWidth && pale[y * kWidth + end]) ++end;
            if (end - x >= kRunColumns) std::fill(crossed.begin() + x, crossed.begin() + end, 1);
            x = std::max(end, x + 1);
        }
    return static_cast<double>(std::count(crossed.begin(), crossed.end(), 1)) / kWidth;
}

class CumulusBasesAtNight : public TourPictureTest {
protected:
    // The share of the columns a pale band crosses in the view with the
    // deck, measured against the same view without it.
    double PaleBands(Welkara::CloudLayer* deck, const std::string& name)
    {
        const Brightness clouds(Settle());
        view.Save(name);
        deck->SetEnabled(false, 0, nullptr, false);
        const Brightness sky(Settle(1));
        deck->SetEnabled(true, 0, nullptr, true);
        const double share = PaleBandColumns(clouds, sky);
        std::printf("%s: pale bands across %.1f %% of the columns\n", name.c_str(), 100.0 * share);
        return share;
    }
};

// With the day's floor of light the bases drew pale bands across 34 % of the
// dawn's columns, 50 % of the midnight's and 46 % at the new moon.
constexpr double kMostPaleColumns = 0.1;

TEST_F(CumulusBasesAtNight, TheTourDawnsWithoutPaleBases)
{
    Open("cumulus");
    RunTo(5, 600);
    Welkara::CloudLayer* deck = Scene().GetTourCumulus();
    ASSERT_NE(deck, nullptr);
    EXPECT_LT(PaleBands(deck, "cumulus-dawn"), kMostPaleColumns);
}

TEST_F(CumulusBasesAtNight, InteractiveMidnightHasNoPaleBases)
{
    HeadlessOptions options;
    options.interactive = true;
    options.clock = [this] { return now; };
    std::string error;
    ASSERT_TRUE(DeckChoice::Parse("cumulus", options.decks, error)) << error;
    ASSERT_TRUE(view.Open(kWidth, kHeight, error, options)) << error;
    const auto& decks = Scene().GetAtmosphere()->GetConditions()->GetCloudLayers();
    const auto deck = decks.find(Scene().GetCumulusHandle());
    ASSERT_NE(deck, decks.end());
    // Half past midnight on the view's own date, and at the new moon.
    const struct {
        int year, month, day;
        const char* name;
    } nights[] = {{2011, 8, 22, "cumulus-midnight"}, {2011, 8, 29, "cumulus-midnight-new-moon"}};
    for (const auto& night : nights) {
        Scene().SetTime(night.year, night.month, night.day, 0, 30, 0, -8, true);
        EXPECT_LT(PaleBands(deck->second, night.name), kMostPaleColumns) << night.name;
    }
}

} // namespace
