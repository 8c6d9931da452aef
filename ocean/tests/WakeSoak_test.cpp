// A busy scene without a renderer run for an hour of simulated time in big
// steps: the wake manager's memory and its number of live disturbances must
// level off instead of growing with time.
#include "support/WakeScene.h"

#include <Marova/Configuration.h>
#include <Marova/Impact.h>
#include <Marova/RotorWash.h>
#include <Marova/TidalStreamWake.h>
#include <Marova/WakeGenerator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Marova;

namespace {

TEST(WakeSoakTest, BusySceneStaysBoundedOverAnHour)
{
    MarovaTest::WakeScene scene;
    ASSERT_NE(nullptr, scene.GetOcean());
    Ocean* ocean = scene.GetOcean();
    WakeManager* wakes = scene.GetWakes();

    // The scene's camera looks from high above: let the ships spray anyway.
    Configuration::Set("wake-spray-cull-distance", "100000");
    WakeGeneratorParameters spraying;
    spraying.spraysEnabled = true;
    spraying.hullSprayCount = 20;
    std::vector<std::unique_ptr<WakeGenerator>> ships;
    for (int i = 0; i < 4; ++i) ships.push_back(std::make_unique<WakeGenerator>(ocean, spraying));
    RotorWash hovering(ocean, 12.0, true, true);
    RotorWash cruising(ocean, 8.0, true, true);
    TidalStreamWake buoy(ocean, 30.0, 2.0, 0.0, 3.0, true, true);
    Impact shell(ocean, 3.0, 2000.0, true, 1.0);

    const double step = 2.0;
    const double hour = 3600.0;
    std::size_t mostQueued = 0;
    std::size_t mostLiveFirstHalf = 0, mostLiveThirdQuarter = 0, mostLiveLastQuarter = 0;
    for (double t = step; t <= hour; t += step) {
        for (int i = 0; i < 4; ++i) {
            // Circles of 400 units at 10 units/s, each ship a quarter turn apart.
            const double angle = t * 10.0 / 400.0 + i * 1.5707963;
            const Vector3 centre(i * 300.0 - 450.0, 0.0, 0.0);
            const Vector3 position = centre + Vector3(std::cos(angle), std::sin(angle), 0.0) * 400.0;
            ships[i]->Update(position, Vector3(-std::sin(angle), std::cos(angle), 0.0), 10.0, t);
        }
        hovering.Update(Vector3(0, 0, 15), Vector3(0, 0, -1), 25.0, t);
        cruising.Update(Vector3(std::fmod(t * 5.0, 2000.0) - 1000.0, 300.0, 20.0), Vector3(0, 0.2, -1), 25.0, t);
        buoy.Update(Vector3(200, -200, 0), Vector3(1, 1, 0), 2.0, t);
        if (std::fmod(t, 10.0) == 0.0) shell.Trigger(Vector3(-200, 100, 30), Vector3(0.3, 0, -1), 10.0, t);

        mostQueued = std::max(mostQueued, wakes->GetQueuedSprays().size());
        ocean->UpdateSimulation(t, nullptr);
        ASSERT_TRUE(wakes->GetQueuedSprays().empty());

        const std::size_t live = wakes->GetDisturbances().size();
        ASSERT_LE(wakes->GetVisibleLists(scene.GetEnvironment()->GetDefaultCamera())->GetSize(), live);
        std::size_t& most = t <= hour / 2 ? mostLiveFirstHalf : t <= 0.75 * hour ? mostLiveThirdQuarter
                                                                                   : mostLiveLastQuarter;
        most = std::max(most, live);
    }

    // One frame's requests at most: 4 ships' bow and hull sprays, the rotors and a shell.
    EXPECT_LE(mostQueued, 4u * (50u + 20u) + 2u + 10u);
    EXPECT_GT(mostQueued, 4u * 50u);
    EXPECT_GT(mostLiveFirstHalf, 0u);
    // Level after the wakes' lifetimes: no growth from one quarter to the next.
    EXPECT_LE(mostLiveLastQuarter, mostLiveThirdQuarter + mostLiveThirdQuarter / 20);
    EXPECT_LE(mostLiveLastQuarter, 2000u);
    EXPECT_LT(wakes->GetQueuedSprays().capacity(), 1000u);
}

} // namespace
