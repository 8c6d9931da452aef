// The frame-rate meter keeps process-wide readings, so it is tested in a
// process of its own.
#include "support/AtmosphereFolder.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Extension/Configuration.h>

#include <gtest/gtest.h>

TEST(AtmosphereFrameRateTest, RateIsKnownFromTheSecondObjectsPass)
{
    Welkara::Configuration::Clear();
    WelkaraTest::AtmosphereFolder folder("# empty\n", true);
    Welkara::Atmosphere atmosphere;
    ASSERT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Welkara::Atmosphere::kOk);
    auto drawObjects = [&] {
        return atmosphere.DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr);
    };
    ASSERT_TRUE(drawObjects());
    EXPECT_EQ(atmosphere.GetFramesPerSecond(nullptr), 0.0);
    ASSERT_TRUE(drawObjects());
    EXPECT_GT(atmosphere.GetFramesPerSecond(nullptr), 0.0);
}
