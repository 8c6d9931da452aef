// The tour's thunderhead steps drawn headless at the gallery's size: the
// storm's side by day and under a strike, and the far land under the horizon
// beside it, where the terrain ends before the horizon does. Each test saves
// its pictures beside its run folder.
#include "support/TourPictures.h"

#include <Welkara/CloudLayer.h>
#include <Welkara/LightningDischargeMode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace TourPictures;

class TourThunderhead : public TourPictureTest {};

// The longest run of rows down which the storm's outline stands straight
// and vertical (within a five-pixel column) and sharp (the storm eight
// pixels inside it stands out from the sky by a fifth of white). The
// outline on a row is the rightmost pixel the storm changes by a tenth.
int LongestStraightSide(const Brightness& storm, const Brightness& sky, int* firstRow)
{
    int longest = 0, runStart = 0, low = 0, high = -1;
    for (int y = 0; y < kHeight; ++y) {
        int outline = -1;
        for (int x = kWidth - 1; x >= 8 && outline < 0; --x)
            if (storm.Difference(sky, x, y) > 25.0) outline = x;
        const bool sharp = outline >= 0 && storm.Difference(sky, outline - 8, y) > 50.0;
        if (!sharp) {
            high = -1;
            continue;
        }
        if (high < 0 || std::max(high, outline) - std::min(low, outline) > 4) {
            // A new run starts here.
            runStart = y;
            low = high = outline;
        } else {
            low = std::min(low, outline);
            high = std::max(high, outline);
        }
        if (y - runStart + 1 > longest) {
            longest = y - runStart + 1;
            *firstRow = runStart;
        }
    }
    return longest;
}

TEST_F(TourThunderhead, TheStormsSidesBillowByDayAndUnderAStrike)
{
    // The decks made before the thunderhead too: each draws its seed in turn,
    // so the storm is the one the gallery shows.
    Open("cirrus,cumulus,stratocumulus,cumulonimbus");
    RunTo(39, 3100);
    Welkara::CloudLayer* storm = Scene().GetTourCumulonimbus();
    ASSERT_NE(storm, nullptr);

    // Each picture against the same view without the storm. Where the
    // outermost column of the storm's grid took vapour on most levels its
    // side stood straight down the lower body: 44 rows by day, 37 under the
    // strike.
    auto measure = [&](const std::vector<std::uint8_t>& withStorm, const std::string& name) {
        view.Save(name);
        storm->SetEnabled(false, 0, nullptr, false);
        const Brightness sky(Settle(1));
        storm->SetEnabled(true, 0, nullptr, true);
        int row = -1;
        EXPECT_LT(LongestStraightSide(Brightness(withStorm), sky, &row), 40) << name << ": from row " << row;
    };
    measure(Settle(), "thunderhead-by-day");

    RunTo(40, 600);
    // As the gallery draws it: 200 ms into a strike whose light shows.
    storm->SetLightningDischargeMode(Welkara::LightningDischargeMode::FireAndForget);
    auto mean = [](const std::vector<std::uint8_t>& rgba) {
        double sum = 0.0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) sum += (rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3.0;
        return sum / (rgba.size() / 4);
    };
    const double dark = mean(Settle());
    std::vector<std::uint8_t> strike;
    for (int tries = 0; tries < 8; ++tries) {
        if (tries > 0) {
            now += 600;
            view.Frame();
        }
        storm->ForceLightning(true, nullptr);
        strike = Settle();
        if (mean(strike) > dark + 1.0)
            break;
    }
    ASSERT_GT(mean(strike), dark + 1.0) << "no strike lit the view";
    measure(strike, "thunderhead-struck");
}

TEST_F(TourThunderhead, TheFarLandMeetsTheSkyWithoutADarkBand)
{
    // Without the sea the view out past the terrain's southern edge, 24 km
    // off, showed the sky box under the horizon: a grey band (rows 218 to
    // 228 from the top, x 190 to 330) some 45 levels darker than the sky
    // above and the land below.
    Open("");
    RunTo(39, 3100);
    const Brightness frame(Settle());
    view.Save("far-land-at-the-thunderhead");
    double deepest = 0.0;
    int deepestX = -1, deepestRow = -1;
    for (int x = 190; x <= 330; ++x)
        for (int y = 190; y < 250; ++y) {
            double above = 0.0, below = 0.0;
            for (int u = 180; u < y; ++u) above = std::max(above, frame.At(x, u));
            for (int u = y + 1; u < 260; ++u) below = std::max(below, frame.At(x, u));
            const double dip = std::min(above, below) - frame.At(x, y);
            if (dip > deepest) {
                deepest = dip;
                deepestX = x;
                deepestRow = y;
            }
        }
    EXPECT_LT(deepest, 8.0) << "levels darker than the sky above and the land below at x " << deepestX << ", row "
                            << deepestRow;
}

} // namespace
