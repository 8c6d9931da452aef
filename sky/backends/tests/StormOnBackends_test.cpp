// A thunderstorm drawn by the sky façade on the real OpenGL back-ends,
// headless: the cumulonimbus towering beside a congestus deck with rain
// shafts under it, and lightning strikes at night with their flashes, close
// by and from afar.
#include "support/FacadeView.h"

#include "clouds/storm/Cumulonimbus.h"
#include "clouds/storm/Lightning.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/LightningDischargeMode.h>
#include <Welkara/LightningListener.h>
#include <Welkara/LocalTime.h>
#include <Welkara/WindVolume.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

// How many strikes there were, and where the last one started.
class HeardStrikes : public Welkara::LightningListener {
public:
    void OnStrike(double x, double y, double z) override
    {
        ++strikes;
        where = Vector3(x, y, z);
    }
    int strikes = 0;
    Vector3 where;
};

class StormOnBackends : public FacadeView {
protected:
    StormOnBackends() : FacadeView(256) {}

    void SetUp() override
    {
        FacadeView::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Far enough to see a whole storm.
        atmosphere_->GetConditions()->SetVisibility(80000.0);
    }

    // A deck of the type centred at (east, south), held by the conditions.
    Welkara::CloudLayer* AddDeck(int type, double east, double size, double base, double thickness, double density,
                                 int seed = 11)
    {
        Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(type, atmosphere_.get());
        if (!deck) return nullptr;
        deck->SetBaseLength(size);
        deck->SetBaseWidth(size);
        deck->SetThickness(thickness);
        deck->SetDensity(density);
        deck->SetBaseAltitude(base, true, nullptr);
        deck->SetLayerPosition(east, 0.0, nullptr);
        atmosphere_->GetConditions()->AddCloudLayer(deck);
        deck->SetRandomSeed(seed);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.get(), nullptr));
        return deck;
    }

    // The hour of the fixture's day, 22 August 2011.
    void SetHour(int hour)
    {
        Welkara::LocalTime time;
        time.SetYear(2011);
        time.SetMonth(8);
        time.SetDay(22);
        time.SetHour(hour);
        time.SetMinute(0);
        time.SetSeconds(0.0);
        atmosphere_->GetConditions()->SetTime(time);
    }

    // The highest row (from the bottom) between the columns where the frames
    // differ; -1 where they do not.
    static int TopOfDifference(const RgbFrame& a, const RgbFrame& b, int x0, int x1)
    {
        for (int y = a.Height() - 1; y >= 0; --y)
            for (int x = std::max(0, x0); x < std::min(a.Width(), x1); ++x) {
                double d = 0.0;
                for (int c = 0; c < 3; ++c) d += std::fabs(a.At(x, y, c) - b.At(x, y, c));
                if (d > 0.1) return y;
            }
        return -1;
    }
    // Mean grey over a box of pixels.
    static double Grey(const RgbFrame& f, int x0, int y0, int x1, int y1)
    {
        double sum = 0.0;
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(f.Height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(f.Width(), x1); ++x, ++n)
                sum += (f.At(x, y, 0) + f.At(x, y, 1) + f.At(x, y, 2)) / 3.0;
        return n ? sum / n : 0.0;
    }

    // The mean column of the pixels that differ between the frames in the
    // rows [y0, y1); -1 where none do.
    static double MeanColumnOfDifference(const RgbFrame& a, const RgbFrame& b, int y0, int y1)
    {
        double sum = 0.0;
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(a.Height(), y1); ++y)
            for (int x = 0; x < a.Width(); ++x) {
                double d = 0.0;
                for (int c = 0; c < 3; ++c) d += std::fabs(a.At(x, y, c) - b.At(x, y, c));
                if (d > 0.1) {
                    sum += x;
                    ++n;
                }
            }
        return n ? sum / n : -1.0;
    }

    // The storm's outline on the row: the first column, coming in from the
    // frame's side (step +1 from the left, -1 from the right), that the
    // storm changes from the sky alone by the threshold; -1 where none does.
    static int Outline(const RgbFrame& storm, const RgbFrame& sky, int y, int step, double threshold)
    {
        for (int x = step > 0 ? 0 : storm.Width() - 1; x >= 0 && x < storm.Width(); x += step) {
            double d = 0.0;
            for (int c = 0; c < 3; ++c) d += std::fabs(storm.At(x, y, c) - sky.At(x, y, c));
            if (d > threshold) return x;
        }
        return -1;
    }

    // How far the outline wanders off the middle of its neighbours half a
    // puff above and below, in pixels on average: near nought along a
    // straight or gently curving side, a few pixels where puffs bulge out.
    static double Billowing(const std::vector<int>& outline)
    {
        constexpr int kReach = 5;
        double sum = 0.0;
        int n = 0;
        for (std::size_t y = kReach; y + kReach < outline.size(); ++y, ++n)
            sum += std::fabs(outline[y] - 0.5 * (outline[y - kReach] + outline[y + kReach]));
        return n ? sum / n : 0.0;
    }

    const Vector3 kEye{0, 200, 22000};
    const Vector3 kTarget{0, 4000, 0};
};

TEST_P(StormOnBackends, ACumulonimbusTowersAboveACongestusDeckWithRainShaftsUnderIt)
{
    const RgbFrame sky = Draw(kEye, kTarget, 60.0);
    ASSERT_NE(AddDeck(Welkara::CloudType::CumulusCongestus, -9000, 8000, 1500, 20, 0.4), nullptr);
    Welkara::CloudLayer* storm = AddDeck(Welkara::CloudType::Cumulonimbus, 4000, 10000, 1000, 10000, 1.0);
    ASSERT_NE(storm, nullptr);
    const RgbFrame clouds = Draw(kEye, kTarget, 60.0);
    Save("cumulonimbus-beside-congestus");

    double congestusLeft, congestusRight, stormLeft, stormRight, y;
    ASSERT_TRUE(ToFrame(Vector3(-14000, 1500, 0), &congestusLeft, &y));
    ASSERT_TRUE(ToFrame(Vector3(-4000, 1500, 0), &congestusRight, &y));
    ASSERT_TRUE(ToFrame(Vector3(-1000, 1000, 0), &stormLeft, &y));
    ASSERT_TRUE(ToFrame(Vector3(9000, 1000, 0), &stormRight, &y));
    const int congestusTop =
        TopOfDifference(clouds, sky, static_cast<int>(congestusLeft), static_cast<int>(congestusRight));
    const int stormTop = TopOfDifference(clouds, sky, static_cast<int>(stormLeft), static_cast<int>(stormRight));
    ASSERT_GT(congestusTop, 0);
    // Ten kilometres against two: several times as tall in the picture.
    double horizon;
    ASSERT_TRUE(ToFrame(Vector3(0, 0, -100000), &y, &horizon));
    EXPECT_GT(stormTop - horizon, 3.0 * (congestusTop - horizon));

    // The rain shafts: between the storm's base and the ground the view is
    // darkened and streaked; under the congestus deck it is not.
    double shaftX, shaftY, clearX, clearY;
    ASSERT_TRUE(ToFrame(Vector3(4000, 150, 0), &shaftX, &shaftY));
    ASSERT_TRUE(ToFrame(Vector3(-9000, 150, 0), &clearX, &clearY));
    const int sx = static_cast<int>(shaftX), sy = static_cast<int>(shaftY);
    const int cx = static_cast<int>(clearX), cy = static_cast<int>(clearY);
    EXPECT_LT(Grey(clouds, sx - 10, sy - 1, sx + 10, sy + 2), Grey(sky, sx - 10, sy - 1, sx + 10, sy + 2) - 0.05);
    EXPECT_NEAR(Grey(clouds, cx - 10, cy - 1, cx + 10, cy + 2), Grey(sky, cx - 10, cy - 1, cx + 10, cy + 2), 0.01);
}

TEST_P(StormOnBackends, ItsRainShaftsFadeOutOnTheirWayDown)
{
    // From 150 m up, 4 km off the storm's near edge, along its base.
    const Vector3 eye(4000, 150, 9000), target(4000, 700, 0);
    const RgbFrame sky = Draw(eye, target, 40.0);
    ASSERT_NE(AddDeck(Welkara::CloudType::Cumulonimbus, 4000, 10000, 1000, 10000, 1.0), nullptr);
    const RgbFrame storm = Draw(eye, target, 40.0);
    Save("rain-shafts");
    // How far the shafts change the view of the sky along the row that shows
    // the given height at the storm's near edge, across its middle.
    double x0, x1, y;
    ASSERT_TRUE(ToFrame(Vector3(1000, 0, 5000), &x0, &y));
    ASSERT_TRUE(ToFrame(Vector3(7000, 0, 5000), &x1, &y));
    auto rain = [&](double height) {
        double x, y;
        EXPECT_TRUE(ToFrame(Vector3(4000, height, 5000), &x, &y));
        const int row = static_cast<int>(y), from = static_cast<int>(x0), to = static_cast<int>(x1);
        double sum = 0.0;
        for (int px = from; px < to; ++px)
            for (int c = 0; c < 3; ++c) sum += std::fabs(storm.At(px, row, c) - sky.At(px, row, c));
        return sum / (3.0 * (to - from));
    };
    // Rain hangs from the base and thins out before the ground, its streaks
    // ending at their own heights, instead of every shaft ending on one line.
    const double high = rain(500.0), low = rain(30.0);
    EXPECT_GT(high, 0.05);
    EXPECT_LT(low, 0.25 * high) << "at 30 m " << low << ", at 500 m " << high;
}

TEST_P(StormOnBackends, ItsRainShaftsHangAsOneEvenCurtainThatFadesIntoTheHaze)
{
    // From 150 m up, 6 km off the storm's near edge, across its middle.
    const Vector3 eye(4000, 150, 11000), target(4000, 700, 0);
    const RgbFrame sky = Draw(eye, target, 30.0);
    ASSERT_NE(AddDeck(Welkara::CloudType::Cumulonimbus, 4000, 10000, 1000, 10000, 1.0), nullptr);
    const RgbFrame clear = Draw(eye, target, 30.0);
    Save("rain-curtain");
    atmosphere_->GetConditions()->SetVisibility(15000.0);
    const RgbFrame hazy = Draw(eye, target, 30.0);
    Save("rain-curtain-in-haze");

    // The columns across the curtain's middle, and how much the shafts
    // darken the sky in a row at a height at the near edge.
    double x0, x1, y;
    ASSERT_TRUE(ToFrame(Vector3(3000, 0, 5000), &x0, &y));
    ASSERT_TRUE(ToFrame(Vector3(5000, 0, 5000), &x1, &y));
    auto darkening = [&](const RgbFrame& frame, double height) {
        double x, row;
        EXPECT_TRUE(ToFrame(Vector3(4000, height, 5000), &x, &row));
        std::vector<double> across;
        for (int px = static_cast<int>(x0); px < static_cast<int>(x1); ++px)
            across.push_back(Grey(sky, px, row - 1, px + 1, row + 2) - Grey(frame, px, row - 1, px + 1, row + 2));
        return across;
    };
    // Side by side, the shafts add up to one curtain: across it the rain
    // varies little about its mean within a shaft's width (some 13 pixels),
    // where shafts meeting at their transparent sides drew a stripe each.
    double roughness = 0.0, mean = 0.0;
    for (double height : {200.0, 300.0, 400.0}) {
        const std::vector<double> across = darkening(clear, height);
        constexpr int kReach = 6;
        double wander = 0.0, sum = 0.0;
        for (std::size_t i = kReach; i + kReach < across.size(); ++i) {
            double around = 0.0;
            for (std::size_t j = i - kReach; j <= i + kReach; ++j) around += across[j];
            wander += std::fabs(across[i] - around / (2 * kReach + 1));
            sum += across[i];
        }
        roughness += wander / sum / 3.0;
        mean += sum / (across.size() - 2 * kReach) / 3.0;
    }
    EXPECT_GT(mean, 0.05) << "the rain shows";
    EXPECT_LT(roughness, 0.09);

    // Haze takes the far rain into the sky's colour, as it takes the cloud:
    // fogged toward black, the shafts stood out darker in haze than in clear
    // air.
    auto meanOf = [](const std::vector<double>& values) {
        double sum = 0.0;
        for (double v : values) sum += v;
        return values.empty() ? 0.0 : sum / values.size();
    };
    const double inClearAir = meanOf(darkening(clear, 300.0)), inHaze = meanOf(darkening(hazy, 300.0));
    EXPECT_LT(inHaze, 0.75 * inClearAir) << "in clear air " << inClearAir << ", in haze " << inHaze;
}

TEST_P(StormOnBackends, AStormGrownInABreezeStillStandsUpright)
{
    // The tour's storm grows under a 10 m/s wind; blowing across the view it
    // leans the storm's top downwind, by the wind over the storm's updraft.
    const RgbFrame sky = Draw(kEye, kTarget, 60.0);
    double x, base, top;
    ASSERT_TRUE(ToFrame(Vector3(0, 1000, 0), &x, &base));
    ASSERT_TRUE(ToFrame(Vector3(0, 11000, 0), &x, &top));
    double west;
    ASSERT_TRUE(ToFrame(Vector3(-1000, 1000, 0), &west, &base));
    const double third = (top - base) / 3.0;
    // How far right of the lower third's middle column the upper third's
    // stands, for the same storm grown in a wind of the speed.
    auto upperOverLower = [&](double speed) {
        Welkara::WindVolume wind;
        wind.SetWindSpeed(speed);
        wind.SetDirection(90.0);
        atmosphere_->GetConditions()->RemoveAllWindVolumes();
        atmosphere_->GetConditions()->AddWindVolume(wind);
        EXPECT_NE(AddDeck(Welkara::CloudType::Cumulonimbus, 0, 10000, 1000, 10000, 1.0), nullptr);
        const RgbFrame storm = Draw(kEye, kTarget, 60.0);
        Save("cumulonimbus-in-a-wind-of-" + std::to_string(static_cast<int>(speed)));
        atmosphere_->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
        const double low = MeanColumnOfDifference(storm, sky, static_cast<int>(base), static_cast<int>(base + third));
        const double high = MeanColumnOfDifference(storm, sky, static_cast<int>(top - third), static_cast<int>(top));
        EXPECT_GE(low, 0.0);
        EXPECT_GE(high, 0.0);
        return high - low;
    };
    const double calm = upperOverLower(0.0), breeze = upperOverLower(10.0);
    // A wind from the east carries the storm west, and its top leans that
    // way; the updraft, three times the breeze, keeps the lean to a fraction
    // of the storm's height, not a storm's width downwind.
    const double westward = (breeze - calm) * (west > x ? 1.0 : -1.0);
    EXPECT_GT(westward, 0.05 * (top - base)) << "calm " << calm << ", breeze " << breeze;
    EXPECT_LT(westward, 0.3 * (top - base)) << "calm " << calm << ", breeze " << breeze;
}

TEST_P(StormOnBackends, ItsSidesBillowInsteadOfStandingAsStraightWalls)
{
    // From the south, the storm dark against the sky around the sun, its
    // puffs about 9 pixels apart; the lower shaft, between 1300 and 4500 m.
    const Vector3 eye(0, 600, -15000), target(0, 3500, 0);
    const RgbFrame sky = Draw(eye, target, 45.0);
    double x, base, top;
    ASSERT_TRUE(ToFrame(Vector3(0, 1300, 0), &x, &base));
    ASSERT_TRUE(ToFrame(Vector3(0, 4500, 0), &x, &top));
    double billowing = 0.0;
    int sides = 0;
    for (int seed : {11, 211, 307, 401}) {
        ASSERT_NE(AddDeck(Welkara::CloudType::Cumulonimbus, 0, 10000, 1000, 10000, 1.0, seed), nullptr);
        const RgbFrame storm = Draw(eye, target, 45.0);
        Save("storm-sides-" + std::to_string(seed));
        for (int step : {+1, -1}) {
            std::vector<int> outline;
            for (int y = static_cast<int>(base); y <= static_cast<int>(top); ++y) {
                outline.push_back(Outline(storm, sky, y, step, 0.15));
                ASSERT_GT(outline.back(), 0) << "the shaft within the frame";
                ASSERT_LT(outline.back(), storm.Width() - 1) << "the shaft within the frame";
            }
            // A side of the storm's grid cutting the shaft stood as a wall
            // on the same column, give or take two pixels, on every row.
            const auto [lowest, highest] = std::minmax_element(outline.begin(), outline.end());
            EXPECT_GE(*highest - *lowest, 7) << "seed " << seed << (step > 0 ? ", left" : ", right");
            billowing += Billowing(outline);
            ++sides;
        }
        atmosphere_->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
    }
    // Filled solid, the shaft's sides stood as smooth walls (0.85 pixels on
    // average); grown from patchier vapour they billow (1.65 here).
    EXPECT_GT(billowing / sides, 1.2);
}

TEST_P(StormOnBackends, AStrikeRunsFromTheBaseToTheGroundLightsTheStormAroundItAndFades)
{
    SetHour(22);
    // A storm whose bolt, struck at random, comes down 1 km on the eye's side
    // of its middle: its channel spans more than 20 rows.
    Welkara::CloudLayer* storm = AddDeck(Welkara::CloudType::Cumulonimbus, 0, 10000, 1000, 10000, 1.0, 4);
    ASSERT_NE(storm, nullptr);
    storm->SetLightningDischargeMode(Welkara::LightningDischargeMode::FireAndForget);
    HeardStrikes heard;
    storm->AddLightningListener(&heard);
    // From 150 m up, 5 km off the storm's near side, under its base.
    const Vector3 eye{0, 150, 10000}, target{0, 1500, 0};
    Draw(eye, target, 50.0);
    const RgbFrame dark = Draw(eye, target, 50.0);
    Save("storm-at-night");

    ASSERT_TRUE(storm->ForceLightning(true, nullptr));
    const RgbFrame strike = Draw(eye, target, 50.0);
    Save("lightning-strike");
    ASSERT_EQ(heard.strikes, 1);
    // From the storm's base, a voxel above it at most.
    EXPECT_GE(heard.where.y, 1000.0);
    EXPECT_LE(heard.where.y, 1400.0);

    // One channel from the base to the ground, unbroken: each row between
    // them brightens near the column where the bolt starts.
    double x, top, bottom;
    ASSERT_TRUE(ToFrame(Vector3(heard.where.x, 900.0, heard.where.z), &x, &top));
    ASSERT_TRUE(ToFrame(Vector3(heard.where.x, 50.0, heard.where.z), &x, &bottom));
    ASSERT_GT(top - bottom, 20.0);
    const int column = static_cast<int>(x);
    auto channel = [&](const RgbFrame& frame) {
        int rows = 0;
        double light = 0.0;
        for (int y = static_cast<int>(bottom); y <= static_cast<int>(top); ++y) {
            double brightest = 0.0;
            for (int px = std::max(0, column - 12); px < std::min(frame.Width(), column + 12); ++px) {
                double d = 0.0;
                for (int c = 0; c < 3; ++c) d += frame.At(px, y, c) - dark.At(px, y, c);
                brightest = std::max(brightest, d);
            }
            rows += brightest > 0.5;
            light += brightest;
        }
        return std::make_pair(rows, light);
    };
    const auto [rows, light] = channel(strike);
    EXPECT_EQ(rows, static_cast<int>(top) - static_cast<int>(bottom) + 1) << "rows the channel crosses";

    // The storm around the channel's top glows, more near it than 5 km off.
    double nearX, nearY, farX, farY;
    ASSERT_TRUE(ToFrame(Vector3(heard.where.x, 2000.0, heard.where.z), &nearX, &nearY));
    ASSERT_TRUE(ToFrame(Vector3(heard.where.x, 7000.0, heard.where.z), &farX, &farY));
    auto glow = [&](const RgbFrame& frame, double cx, double cy) {
        const int x0 = static_cast<int>(cx) - 8, y0 = static_cast<int>(cy) - 8;
        return Grey(frame, x0, y0, x0 + 16, y0 + 16) - Grey(dark, x0, y0, x0 + 16, y0 + 16);
    };
    EXPECT_GT(glow(strike, nearX, nearY), 0.2);
    EXPECT_LT(glow(strike, farX, farY), 0.5 * glow(strike, nearX, nearY));

    // Within the strike's 500 ms the channel dims while the storm still
    // glows; after it nothing of the bolt or its light is left.
    const RgbFrame fading = Draw(eye, target, 50.0, 300);
    Save("lightning-300ms");
    EXPECT_LT(channel(fading).second, 0.8 * light);
    EXPECT_GT(glow(fading, nearX, nearY), 0.2);
    const RgbFrame after = Draw(eye, target, 50.0, 600);
    Save("lightning-over");
    EXPECT_LT(MeanDifference(after, dark), 0.001);
    EXPECT_EQ(heard.strikes, 1);
    storm->RemoveLightningListener(&heard);
}

TEST_P(StormOnBackends, SeenFromAfarUnderItsBaseEveryStrikeLightsTheStormAndShowsItsChannel)
{
    // As the tour shows its storm at night: 18 km off, from 900 m up, looking
    // nearly level at its base 1 km up through 40 km of visibility, and from
    // the side away from its bolts, which come down where its shaft reaches
    // the base (at the tour's view they stood behind the storm's middle).
    atmosphere_->GetConditions()->SetVisibility(40000.0);
    SetHour(4);
    // A storm with one bolt of its four on the near side of its middle, seen
    // from the side away from the others.
    Welkara::CloudLayer* deck = AddDeck(Welkara::CloudType::Cumulonimbus, 0, 10000, 1000, 10000, 1.0, 4);
    ASSERT_NE(deck, nullptr);
    deck->SetLightningDischargeMode(Welkara::LightningDischargeMode::FireAndForget);
    Welkara::CloudLayerTcsUserData* data = deck->GetStreamData(atmosphere_->GetDefaultStream());
    ASSERT_TRUE(data && !data->clouds.empty());
    auto* storm = dynamic_cast<Welkara::CumulonimbusCloud*>(data->clouds.front());
    ASSERT_NE(storm, nullptr);
    const auto& bolts = storm->GetLightning();
    ASSERT_FALSE(bolts.empty());
    Vector3 centre;
    storm->GetWorldPosition(&centre, nullptr);
    Vector3 away;
    for (const Welkara::Lightning* bolt : bolts) away -= Vector3(bolt->GetPosition().x, 0.0, bolt->GetPosition().z);
    away.Normalize();
    const Vector3 eye = Vector3(centre.x, 900.0, centre.z) + away * 18000.0;
    const Vector3 target = eye - away * 1000.0 - Vector3(0, 1000.0 * std::tan(Welkara::DegreesToRadians(2.0)), 0);

    deck->SetEnabled(false, 0, nullptr, true);
    Draw(eye, target, 30.0);
    const RgbFrame sky = Draw(eye, target, 30.0);
    deck->SetEnabled(true, 0, nullptr, true);
    Draw(eye, target, 30.0);
    const RgbFrame dark = Draw(eye, target, 30.0);
    Save("storm-afar-at-night");

    // The storm's lower part, from its base to 3 km, across its middle.
    const Vector3 across = Vector3(0, 1, 0).Cross(away) * 2500.0;
    double left, right, base, top;
    ASSERT_TRUE(ToFrame(Vector3(centre.x, 1200.0, centre.z) - across, &left, &base));
    ASSERT_TRUE(ToFrame(Vector3(centre.x, 3000.0, centre.z) + across, &right, &top));
    const int x0 = static_cast<int>(std::min(left, right)), x1 = static_cast<int>(std::max(left, right));
    const int y0 = static_cast<int>(base), y1 = static_cast<int>(top);
    const double nightSky = Grey(sky, x0, y0, x1, y1), unlit = Grey(dark, x0, y0, x1, y1);

    int inFront = 0;
    for (std::size_t n = 0; n < bolts.size(); ++n) {
        bolts[n]->ForceStrike(atmosphere_->GetFrameContext(), true);
        const RgbFrame strike = Draw(eye, target, 30.0, 200);
        Save("storm-afar-strike-" + std::to_string(n));
        // However far behind the side in view the bolt comes down, the
        // storm there lights up: it stood at 1.9 times the night sky's
        // brightness for a bolt 4 km behind the storm's middle.
        const double lit = Grey(strike, x0, y0, x1, y1);
        EXPECT_GT(lit - unlit, 0.25) << "bolt " << n;
        EXPECT_GT(lit, 4.0 * nightSky) << "bolt " << n << ": " << lit << " against the sky's " << nightSky;

        // Its channel shows on every row from under the base to the ground.
        Vector3 start;
        bolts[n]->GetWorldPosition(&start, nullptr);
        double x, high, low;
        ASSERT_TRUE(ToFrame(Vector3(start.x, 500.0, start.z), &x, &high));
        ASSERT_TRUE(ToFrame(Vector3(start.x, 50.0, start.z), &x, &low));
        const int column = static_cast<int>(x);
        double faintest = 1.0;
        for (int row = static_cast<int>(low); row <= static_cast<int>(high); ++row) {
            double brightest = 0.0;
            for (int px = std::max(0, column - 6); px <= std::min(strike.Width() - 1, column + 6); ++px) {
                double d = 0.0;
                for (int c = 0; c < 3; ++c) d += strike.At(px, row, c) - dark.At(px, row, c);
                brightest = std::max(brightest, d / 3.0);
            }
            faintest = std::min(faintest, brightest);
        }
        EXPECT_GT(faintest, 0.15) << "bolt " << n;
        // Nearer than the storm's middle, in front of most of its rain, it
        // shows bright: drawn under every rain shaft, also those behind it,
        // it faded to a quarter of white just under the base.
        if ((start - centre).Dot(away) > 0.0) {
            ++inFront;
            EXPECT_GT(faintest, 0.5) << "bolt " << n;
        }
        Draw(eye, target, 30.0, 600);
    }
    EXPECT_GT(inFront, 0);
}

INSTANTIATE_TEST_SUITE_P(Modules, StormOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule), ModuleName);

} // namespace
} // namespace BackendTest
