// The terrain's cloud shadows between two shadow maps: the frame moves the
// last map with the world's wind, and the shadows must go where the sky
// blows the clouds. A deck of the sky's own shows how far its drift took it.
#include "scene/WindConversion.h"
#include "support/HeadlessScene.h"
#include "support/WorldDeck.h"
#include "support/RecordingDeck.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>

#include <gtest/gtest.h>

#include <cstdint>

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

} // namespace
