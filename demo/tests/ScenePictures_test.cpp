// The scene as drawn headless after the settings change it and at steps of
// the tour: night after day, a rougher sea in a gale, clouds from the
// cumulus deck, the cirrus sheet fading out toward its border, pictures
// saved opaque, and the tour's pictures by day and night. Each test saves its
// pictures beside its run folder.
#include "support/HeadlessScene.h"

#include <TestSupport/PngFile.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Stats {
    double mean = 0.0; // brightness, the three channels together
    double r = 0.0, g = 0.0, b = 0.0;
    // Brightness variance within each row, averaged over the rows: the
    // texture of a surface, without the gradient from near to far.
    double rowVariance = 0.0;
    // Mean brightness step between neighbouring pixels of a row: the fine
    // texture of waves, not the broad one of reflected clouds.
    double roughness = 0.0;
};

// Over the rows [y0, y1) from the bottom and the columns [0, columns), left
// of the web-site button unless all are asked for.
Stats RowStats(const std::vector<std::uint8_t>& pixels, int y0, int y1, int columns = 170)
{
    Stats stats;
    for (int y = y0; y < y1; ++y) {
        double sum = 0.0, squares = 0.0, previous = 0.0;
        for (int x = 0; x < columns; ++x) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            const double brightness = (p[0] + p[1] + p[2]) / 3.0;
            if (x > 0)
                stats.roughness += std::abs(brightness - previous) / (columns - 1);
            previous = brightness;
            sum += brightness;
            squares += brightness * brightness;
            stats.r += p[0];
            stats.g += p[1];
            stats.b += p[2];
        }
        stats.mean += sum;
        stats.rowVariance += squares / columns - (sum / columns) * (sum / columns);
    }
    const double count = static_cast<double>(y1 - y0) * columns;
    stats.mean /= count;
    stats.r /= count;
    stats.g /= count;
    stats.b /= count;
    stats.rowVariance /= (y1 - y0);
    stats.roughness /= (y1 - y0);
    return stats;
}

class ScenePictures : public ::testing::Test {
protected:
    void Open(bool runTour, HeadlessOptions options = {}, int width = kWidth, int height = kHeight)
    {
        options.runTour = runTour;
        options.clock = [this] { return now; };
        std::string error;
        ASSERT_TRUE(view.Open(width, height, error, options)) << error;
    }

    // Straight into interactive mode with only the named decks.
    void OpenInteractive(const char* decks, int width = kWidth, int height = kHeight)
    {
        HeadlessOptions options;
        options.interactive = true;
        std::string error;
        ASSERT_TRUE(DeckChoice::Parse(decks, options.decks, error)) << error;
        Open(false, options, width, height);
    }

    Environment& Scene() { return view.Scene(); }

    // A few frames for the sky's lighting and the waves to settle; the last.
    std::vector<std::uint8_t> Settle(int frames = 3)
    {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < frames; ++i) {
            now += 100;
            pixels = view.Frame();
        }
        return pixels;
    }

    // Ticks the tour's clock until the step fires.
    void RunTo(int step)
    {
        for (int tick = 0; tick < 20000; ++tick) {
            now += 50;
            if (Scene().AdvanceTour() && Scene().GetTourStep() == step)
                return;
        }
        FAIL() << "step " << step << " never came";
    }

    std::uint32_t now = 9000000;
    HeadlessScene view;
};

TEST_F(ScenePictures, ANightTimeTurnsTheDayIntoNight)
{
    // The interactive sky without its cumulus deck.
    OpenInteractive("cirrus");
    Scene().SetTime(2011, 8, 22, 14, 0, 0, -8, true);
    const Stats day = RowStats(Settle(), 180, kHeight);
    view.Save("day");
    Scene().SetTime(2011, 8, 22, 23, 30, 0, -8, true);
    const Stats night = RowStats(Settle(), 180, kHeight);
    view.Save("night");
    EXPECT_GT(day.b, 150.0) << day.r << " " << day.g << " " << day.b;
    EXPECT_LT(night.mean, 40.0) << night.r << " " << night.g << " " << night.b;
    EXPECT_LT(night.mean, day.mean / 4.0);
}

TEST_F(ScenePictures, SavedPicturesAreOpaqueAsTheWindowShowsThem)
{
    // The info bar and the clouds are blended into the framebuffer's alpha
    // too; a viewer would show what lies behind the file through them.
    OpenInteractive("cirrus");
    const std::vector<std::uint8_t> frame = Settle(1);
    std::size_t translucent = 0;
    for (std::size_t i = 3; i < frame.size(); i += 4)
        translucent += frame[i] < 255;
    ASSERT_GT(translucent, frame.size() / 40) << "a frame whose alpha shows the fault";

    const std::string path = view.RunFolder() + "../opaque.png";
    ASSERT_TRUE(view.SavePicture(path));
    int width = 0, height = 0;
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(TestSupport::LoadPng(path, &width, &height, &saved));
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < saved.size(); i += 4)
        changed += saved[i] != frame[i] || saved[i + 1] != frame[i + 1] || saved[i + 2] != frame[i + 2] ||
                   saved[i + 3] != 255;
    EXPECT_EQ(changed, 0u);
}

TEST_F(ScenePictures, TheUsersViewLooksAcrossWater)
{
    // Tall enough to see the land over the info bar, the lowest 84 rows.
    constexpr int kTall = 480;
    // The interactive view without its cumulus deck, which it does not need.
    OpenInteractive("cirrus", kWidth, kTall);
    const std::vector<std::uint8_t> pixels = Settle();
    view.Save("users-view");
    // Between the bar and the hills' skyline, a little over the middle:
    // water mirroring the blue sky, where the land is green or sandy.
    auto at = [&](const std::vector<std::uint8_t>& frame, int x, int y) {
        return &frame[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    };
    std::vector<bool> water(static_cast<std::size_t>(kWidth) * kTall, false);
    int wet = 0;
    for (int y = 84; y < 220; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = at(pixels, x, y);
            wet += water[y * kWidth + x] = p[2] > p[1] + 10 && p[2] > p[0] + 40;
        }
    EXPECT_GT(wet, (220 - 84) * kWidth / 5);

    // A gale shows on it: the brightness steps between neighbouring pixels
    // of the nearer water grow.
    auto roughness = [&](const std::vector<std::uint8_t>& frame) {
        double sum = 0.0;
        int n = 0;
        for (int y = 84; y < 150; ++y)
            for (int x = 1; x < kWidth; ++x)
                if (water[y * kWidth + x] && water[y * kWidth + x - 1]) {
                    const std::uint8_t *p = at(frame, x, y), *q = at(frame, x - 1, y);
                    sum += std::abs((p[0] + p[1] + p[2]) - (q[0] + q[1] + q[2])) / 3.0;
                    ++n;
                }
        return n ? sum / n : 0.0;
    };
    const double calm = roughness(pixels);
    Scene().SetWind(180, 22);
    const double gale = roughness(Settle(4));
    view.Save("users-view-gale");
    EXPECT_GT(gale, calm * 1.3) << "calm " << calm << ", gale " << gale;
}

TEST_F(ScenePictures, AGaleMakesTheSeaRougher)
{
    Open(false);
    // 40 m over the open sea, looking 8 degrees down at it; the horizon lies
    // some 64 rows above the middle, the info bar covers the lowest 84.
    CameraPose pose;
    pose.x = 55503;
    pose.y = 40;
    pose.z = -81671;
    pose.yaw = -20;
    pose.pitch = 8;
    Scene().SetCamera(pose);
    Scene().SetWind(180, 2);
    const Stats calm = RowStats(Settle(4), 90, 170, kWidth);
    view.Save("calm-sea");
    Scene().SetWind(180, 22);
    const Stats gale = RowStats(Settle(4), 90, 170, kWidth);
    view.Save("gale");
    EXPECT_GT(gale.roughness, calm.roughness * 1.6) << "calm " << calm.roughness << ", gale " << gale.roughness;
}

TEST_F(ScenePictures, TheCumulusDeckShowsClouds)
{
    if (!Welkara::CloudLayerFactory::GetMaker(Welkara::CloudType::CumulusCongestus))
        GTEST_SKIP() << "this build's sky makes no cumulus congestus deck yet";
    // Interactive mode grows its deck from these settings, once.
    OpenInteractive("cumulus,cirrus");
    const std::vector<std::uint8_t> cloudy = Settle();
    view.Save("with-cumulus");
    Scene().SetCumulusSettings(4, 1500, 80000, 0.2, false, false, 0, 0);
    const std::vector<std::uint8_t> clear = Settle();
    view.Save("without-cumulus");
    // Clouds whiten the blue sky above the horizon.
    int whiter = 0;
    for (int y = 130; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
            whiter += cloudy[i] > clear[i] + 25 && cloudy[i + 1] > clear[i + 1] + 15;
        }
    EXPECT_GT(whiter, 300);
}

TEST_F(ScenePictures, TheCirrusDeckFadesOutTowardItsBorder)
{
    // The interactive sky with no deck but the cirrus.
    OpenInteractive("cirrus");
    // The tour's midnight: the moon lights the sheet against a dark sky.
    Scene().SetTime(2006, 8, 15, 0, 30, 0, -8, true);

    // The deck as its dialog builds it, then none, seen 8 degrees up square
    // onto each side of the 100 km sheet in turn.
    const int yaws[] = {0, 90, 180, 270};
    std::vector<std::vector<std::uint8_t>> withDeck, without;
    for (const bool deck : {true, false}) {
        Scene().SetCirrusSettings(8000, deck);
        for (const int yaw : yaws) {
            CameraPose pose = Scene().Camera();
            pose.yaw = yaw;
            pose.pitch = -8;
            Scene().SetCamera(pose);
            (deck ? withDeck : without).push_back(Settle());
            view.Save((deck ? "cirrus-toward-" : "sky-toward-") + std::to_string(yaw));
        }
    }

    // The sheet's own light, row by row over the four views.
    auto sheetLight = [&](int y) {
        double sum = 0.0;
        for (std::size_t v = 0; v < withDeck.size(); ++v)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
                const std::uint8_t* a = &withDeck[v][i];
                const std::uint8_t* b = &without[v][i];
                sum += std::abs((a[0] + a[1] + a[2]) - (b[0] + b[1] + b[2])) / 3.0;
            }
        return sum / (kWidth * withDeck.size());
    };
    // Its border, 50 km out and 196 m down the earth's curve, in rows from
    // the bottom of the 30-degree view.
    const double degree = 0.017453292519943;
    const double border = std::atan((8000.0 - 196.0 - Scene().Camera().y) / 50000.0);
    const int borderRow =
        static_cast<int>(kHeight / 2 * (1.0 + std::tan(border - 8.0 * degree) / std::tan(15.0 * degree)));
    ASSERT_GT(borderRow, 100) << "the border shows above the info bar";

    // From two degrees above the border to one below, the sheet's light
    // thins out to nothing instead of ending in a line.
    double most = 0.0, largestStep = 0.0;
    for (int y = borderRow - 8; y < borderRow + 16; ++y) {
        most = std::max(most, sheetLight(y));
        largestStep = std::max(largestStep, std::abs(sheetLight(y + 1) - sheetLight(y)));
    }
    EXPECT_LT(largestStep, 0.5) << "a row-to-row step in the sheet's light (of 255), at most " << most;
    double above = 0.0;
    for (int y = borderRow + 16; y < 160; ++y) above = std::max(above, sheetLight(y));
    EXPECT_GT(above, 0.5) << "the sheet shows higher up";
}

TEST_F(ScenePictures, TourStepsByDayAndNight)
{
    // The tour's own pictures, without the cumulus and volumetric decks it
    // would grow for them (the gallery shows those); the storm keeps the
    // overcast and the thunderhead that darken its sea.
    HeadlessOptions options;
    std::string error;
    ASSERT_TRUE(DeckChoice::Parse("cirrus,stratus,cumulonimbus", options.decks, error));
    Open(true, options);
    // The logo splash: its centre disc in the middle of the view.
    RunTo(1);
    now += 600; // past the fade-in
    std::vector<std::uint8_t> pixels = view.Frame();
    view.Save("tour-01-logo");
    const std::uint8_t* centre = &pixels[(static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4];
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 110);
    EXPECT_LT(centre[2], 80);

    RunTo(5);
    now += 600;
    view.Frame();
    view.Save("tour-05-dawn");
    RunTo(7);
    now += 1100;
    view.Frame();
    view.Save("tour-07-water");
    RunTo(10);
    now += 2100;
    const Stats seaState2 = RowStats(Settle(), 90, 130);
    view.Save("tour-10-sea-state-2");
    // Sea state 2 shows its breeze's wavelets beside the long swell (the
    // swell alone, a smooth gradient, gives some 0.06 between neighbours;
    // with the wavelets over 0.2).
    EXPECT_GT(seaState2.roughness, 0.12);
    RunTo(16);
    now += 600;
    const Stats storm = RowStats(Settle(), 90, 170);
    view.Save("tour-16-storm");
    // The storm's sea under its overcast, lightning flashing or not: dark
    // and grey, not a sunlit cyan (some 135 bright with 90 levels between
    // its red and blue; some 115 to 130 bright with 50 levels now).
    const double chroma = std::max({storm.r, storm.g, storm.b}) - std::min({storm.r, storm.g, storm.b});
    EXPECT_LT(storm.mean, 140.0) << storm.r << " " << storm.g << " " << storm.b;
    EXPECT_LT(chroma, 65.0) << storm.r << " " << storm.g << " " << storm.b;
    RunTo(35);
    now += 2100;
    const Stats noon = RowStats(Settle(2), 150, kHeight);
    view.Save("tour-35-noon");
    RunTo(37);
    now += 100;
    const Stats night = RowStats(Settle(2), 150, kHeight);
    view.Save("tour-37-night");
    // The moon is up: a dark sky, not a black one, and by night vision a
    // blue-grey one, never brown.
    EXPECT_LT(night.mean, noon.mean - 80.0) << "noon " << noon.mean << ", night " << night.mean;
    EXPECT_GE(night.b, night.r) << night.r << " " << night.g << " " << night.b;
    RunTo(44);
    now += 2100;
    view.Frame();
    view.Save("tour-44-outro");
}

TEST_F(ScenePictures, CloudsMirroredInCalmFarWaterShowNoBlocks)
{
    // The interactive sky's cumulus over a calm sea, at the gallery's size,
    // 20 m up looking 4 degrees down: the water within two degrees of the
    // horizon mirrors clouds a few degrees up.
    constexpr int kWide = 640, kHigh = 360;
    HeadlessOptions options;
    options.interactive = true;
    std::string error;
    ASSERT_TRUE(DeckChoice::Parse("cumulus", options.decks, error));
    Open(false, options, kWide, kHigh);
    Scene().SetTime(2011, 8, 22, 14, 0, 0, -8, true);
    Scene().SetWind(180, 1);
    CameraPose pose;
    pose.x = 55503;
    pose.y = 20;
    pose.z = -81671;
    pose.yaw = 250;
    pose.pitch = 4;
    Scene().SetCamera(pose);
    const std::vector<std::uint8_t> pixels = Settle(4);
    view.Save("calm-far-water");

    // Rows 160 to 200 from the top. Through a narrow lens the environment
    // map's texels spread over several pixels each; magnified bilinearly
    // they show as blocks: the brightness runs straight across a texel and
    // turns at its edge, and where a cloud's edge crosses one it steps.
    auto brightness = [&](int x, int yFromTop) {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(kHigh - 1 - yFromTop) * kWide + x) * 4];
        return (p[0] + p[1] + p[2]) / 3.0;
    };
    double darkest = 255.0, brightest = 0.0, largestStep = 0.0;
    std::vector<double> turns;
    for (int y = 160; y < 200; ++y)
        for (int x = 0; x < kWide; ++x) {
            const double b = brightness(x, y);
            darkest = std::min(darkest, b);
            brightest = std::max(brightest, b);
            if (x > 0) largestStep = std::max(largestStep, std::abs(b - brightness(x - 1, y)));
            if (x > 1) turns.push_back(std::abs(b - 2.0 * brightness(x - 1, y) + brightness(x - 2, y)));
        }
    std::sort(turns.begin(), turns.end());
    const double turn99 = turns[turns.size() * 99 / 100];
    EXPECT_GT(brightest - darkest, 40.0) << "clouds mirrored in the water";
    EXPECT_LT(largestStep, 16.0) << "a step between neighbouring pixels of a row (of 255)";
    EXPECT_LT(turn99, 5.0) << "one step in a hundred turns from the one before by this much or more";
}

} // namespace
