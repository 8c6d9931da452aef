// The terrain's cloud shadows between two shadow maps: the frame moves the
// last map with the world's wind, and the shadows must go where the sky
// blows the clouds; and the map is redrawn when what it shows has changed.
// A deck of the sky's own shows how far its drift took it.
#include "scene/WindConversion.h"
#include "support/HeadlessScene.h"
#include "support/WorldDeck.h"
#include "support/RecordingDeck.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(CloudShadows, MoveWithTheCloudsTheSkyBlows)
{
    RecordingDecks decks;
    std::uint32_t now = 9000000;
    HeadlessOptions options;
    options.withOcean = false;
    options.interactive = true;
    options.clock = [&now] { return now; };
    HeadlessScene view;
    std::string error;
    ASSERT_TRUE(view.Open(160, 90, error, options)) << error;
    Environment& scene = view.Scene();
    Welkara::Atmosphere* sky = scene.GetAtmosphere();

    Welkara::CloudLayer* deck = AddDeckFixedInTheWorld(sky);
    ASSERT_NE(deck, nullptr);

    // The world's x runs east and z south; a wind from a heading carries
    // the clouds toward the opposite one. A minute of each:
    const struct {
        const char* name;
        double heading, speed;
        double east, south; // where the clouds go, metres
    } winds[] = {
        {"from the north", 0, 10, 0, 600},
        {"from the east", 90, 5, -300, 0},
        {"from the south", 180, 20, 0, -1200},
        {"from the west", 270, 8, 480, 0},
        {"from the south, blowing back", 180, -1, 0, 60},
    };
    for (const auto& wind : winds) {
        scene.SetWind(wind.heading, wind.speed);
        view.Frame();
        double east = 0, south = 0;
        deck->GetLayerPosition(&east, &south, nullptr);
        const Welkara::Vector3 before(east, 0, south);
        now += 60000;
        view.Frame();
        deck->GetLayerPosition(&east, &south, nullptr);
        const Welkara::Vector3 moved = Welkara::Vector3(east, 0, south) - before;
        // Within millimetres here and below: the sky's degrees leave sin 180
        // a little off 0.
        EXPECT_NEAR(moved.x, wind.east, 1e-3) << wind.name;
        EXPECT_NEAR(moved.z, wind.south, 1e-3) << wind.name;

        // The frame's drift of the same minute: a point of the terrain that
        // the clouds have come over since the map was made looks up the
        // shadow they cast then.
        double heading = 0, speed = 0;
        scene.GetWind(heading, speed);
        const Welkara::Matrix4 drifted = DriftedShadowMatrix(Welkara::Matrix4(), heading, speed, 60.0);
        const Welkara::Vector3 ground(61000, 30, -18000);
        const Welkara::Vector3 lookedUp = drifted.MultiplyVector3(ground + moved);
        EXPECT_NEAR(lookedUp.x, ground.x, 1e-3) << wind.name;
        EXPECT_NEAR(lookedUp.y, ground.y, 1e-3) << wind.name;
        EXPECT_NEAR(lookedUp.z, ground.z, 1e-3) << wind.name;
    }
}

// The interactive mode's view turned 25 degrees down onto the grass under
// the noon cumulus deck, its shadows in sight, with the sky's real decks.
class GroundShadows : public ::testing::Test {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

protected:
    void SetUp() override
    {
        HeadlessOptions options;
        options.interactive = true;
        options.clock = [this] { return now; };
        std::string error;
        ASSERT_TRUE(view.Open(kWidth, kHeight, error, options)) << error;
        pose = Scene().Camera();
        pose.pitch += 25;
        Scene().SetCamera(pose);
        Settle();
    }

    Environment& Scene() { return view.Scene(); }

    // Three frames of half a second: a map the scene calls for is drawn at
    // the end of the first (one the ground in view calls for waits a second
    // from the last), and the last shows it.
    std::vector<std::uint8_t> Settle()
    {
        std::vector<std::uint8_t> pixels;
        for (int frame = 0; frame < 3; ++frame) {
            now += 500;
            pixels = view.Frame();
        }
        return pixels;
    }

    // What a shadow map drawn afresh shows now: a relight asks for one.
    std::vector<std::uint8_t> Fresh()
    {
        int year, month, day, hour, minute, second, zone;
        bool summer;
        Scene().GetTime(year, month, day, hour, minute, second, zone, summer);
        Scene().SetTime(year, month, day, hour, minute, second, zone, summer);
        return Settle();
    }

    void SetCumulus(int type, double base, double size, bool enabled)
    {
        int kind, precipitation;
        double oldBase, oldSize, coverage, rate;
        bool option, wasEnabled;
        Scene().GetCumulusSettings(kind, oldBase, oldSize, coverage, option, wasEnabled, precipitation, rate);
        Scene().SetCumulusSettings(type, base, size, coverage, option, enabled, precipitation, rate);
    }

    Welkara::CloudLayer* Cumulus()
    {
        const auto& decks = Scene().GetAtmosphere()->GetConditions()->GetCloudLayers();
        const auto found = decks.find(Scene().GetCumulusHandle());
        return found == decks.end() ? nullptr : found->second;
    }

    std::uint32_t now = 9000000;
    CameraPose pose;
    HeadlessScene view;
};

// Over the grass the view shows (left of the shore, above the info bar):
// the share of pixels in shadow, darker than 85 % of the same pixel in
// sunlight (in the afternoon a shadow keeps the sky's share, some 60 %), and
// of those more than 12 levels apart in two pictures (a shadow's depth is
// some 40).
struct Grass {
    static constexpr int kLeft = 0, kRight = 400, kBottom = 90, kTop = 356;

    static double Brightness(const std::vector<std::uint8_t>& rgba, int x, int y)
    {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * GroundShadows::kWidth + x) * 4];
        return (p[0] + p[1] + p[2]) / 3.0;
    }

    template <typename Counted>
    static double Share(Counted counted)
    {
        int count = 0;
        for (int y = kBottom; y < kTop; ++y)
            for (int x = kLeft; x < kRight; ++x)
                count += counted(x, y);
        return count / static_cast<double>((kRight - kLeft) * (kTop - kBottom));
    }

    static double Shadowed(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& sunlit)
    {
        return Share([&](int x, int y) { return Brightness(rgba, x, y) < 0.85 * Brightness(sunlit, x, y); });
    }

    static double Apart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        return Share([&](int x, int y) { return std::fabs(Brightness(a, x, y) - Brightness(b, x, y)) > 12.0; });
    }
};

// Each change of the decks: the ground shows the shadows a map drawn afresh
// shows, and a deck that went leaves none behind (the map was redrawn only
// when the wind changed or a relight was asked for).
TEST_F(GroundShadows, FollowTheDecks)
{
    const std::vector<std::uint8_t> first = view.Frame();
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"the deck disabled", [&] { SetCumulus(4, 1500, 80000, false); }},
        {"the deck enabled again", [&] { SetCumulus(4, 1500, 80000, true); }},
        {"the deck hidden", [&] { Cumulus()->SetEnabled(false, 0, nullptr, true); }},
        {"the deck shown again", [&] { Cumulus()->SetEnabled(true, 0, nullptr, true); }},
        {"a thunderhead in its place", [&] { SetCumulus(Welkara::CloudType::Cumulonimbus, 1500, 5000, true); }},
        {"a stratus overcast over it", [&] { Scene().SetStratusSettings(1800, 200, 1.0, true, 0, 0.0); }},
    };
    std::vector<std::uint8_t> sunlit;
    for (const auto& change : changes) {
        change.change();
        const std::vector<std::uint8_t> after = Settle();
        const std::vector<std::uint8_t> fresh = Fresh();
        if (sunlit.empty()) {
            // The grass without a deck; the shadows the first view showed.
            sunlit = fresh;
            EXPECT_GT(Grass::Shadowed(first, sunlit), 0.05);
        }
        EXPECT_LT(Grass::Apart(after, fresh), 0.005)
            << change.name << ": " << Grass::Shadowed(after, sunlit)
            << " of the grass in shadow where a fresh map shades " << Grass::Shadowed(fresh, sunlit);
    }
}

// The clouds blown far, and the camera turned: the ground in sight lies past
// the map's edge, where it showed the edge's row stretched across it (and,
// past a white border, no shadow). It shows what a map drawn afresh shows.
TEST_F(GroundShadows, FollowTheDriftAndTheView)
{
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"the clouds carried 30 km east", [&] {
            Scene().SetWind(270, 20);
            Settle();
            now += 1500000;
        }},
        {"turned 80 degrees left", [&] { pose.yaw -= 80; Scene().SetCamera(pose); }},
    };
    for (const auto& change : changes) {
        change.change();
        const std::vector<std::uint8_t> after = Settle();
        const std::vector<std::uint8_t> fresh = Fresh();
        Welkara::CloudLayer* deck = Cumulus();
        deck->SetEnabled(false, 0, nullptr, true);
        const std::vector<std::uint8_t> sunlit = Fresh();
        deck->SetEnabled(true, 0, nullptr, true);
        Fresh();
        EXPECT_GT(Grass::Shadowed(fresh, sunlit), 0.02) << change.name << ": the view shows the deck's shadows";
        EXPECT_LT(Grass::Apart(after, fresh), 0.005)
            << change.name << ": " << Grass::Shadowed(after, sunlit)
            << " of the grass in shadow where a fresh map shades " << Grass::Shadowed(fresh, sunlit);
    }
}

} // namespace
