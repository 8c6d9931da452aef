// The scene's wind in each library's terms: the sky takes heading and speed
// as they are, the sea takes the heading in radians and no negative speed; a
// sea's wind read back gives the heading it came from.
#include "scene/WindConversion.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265;

TEST(WindConversion, EachLibraryTakesTheScenesWindInItsOwnTerms)
{
    const struct {
        const char* name;
        double heading, speed;
        double seaDirection, seaSpeed;
    } cases[] = {
        {"north", 0, 5, 0, 5},
        {"east", 90, 5, kPi / 2, 5},
        {"south", 180, 20, kPi, 20},
        {"west", 270, 1, 3 * kPi / 2, 1},
        {"calm", 0, 0, 0, 0},
        // A negative speed blows the other way: the sea takes the opposite
        // heading, the sky the speed as it is.
        {"north, negative", 0, -60, kPi, 60},
        {"south, negative", 180, -1, 0, 1},
    };
    for (const auto& wind : cases) {
        const Welkara::WindVolume sky = SkyWind(wind.heading, wind.speed);
        EXPECT_DOUBLE_EQ(sky.GetDirection(), wind.heading) << wind.name;
        EXPECT_DOUBLE_EQ(sky.GetWindSpeed(), wind.speed) << wind.name;
        EXPECT_DOUBLE_EQ(sky.GetMinAltitude(), 0.0) << wind.name;
        EXPECT_DOUBLE_EQ(sky.GetMaxAltitude(), 100000.0) << wind.name;

        const Marova::WindFetch sea = SeaWind(wind.heading, wind.speed);
        EXPECT_NEAR(sea.direction, wind.seaDirection, 1e-8) << wind.name;
        EXPECT_DOUBLE_EQ(sea.speed, wind.seaSpeed) << wind.name;
        EXPECT_DOUBLE_EQ(sea.fetchLength, 100000.0) << wind.name;
        EXPECT_TRUE(sea.isGlobal) << wind.name;
    }
}

TEST(WindConversion, ASeasWindReadBackGivesTheHeadingItCameFrom)
{
    for (double heading : {0.0, 45.0, 90.0, 180.0, 270.0, 359.0})
        EXPECT_NEAR(HeadingFromSea(SeaWind(heading, 10.0).direction), heading, 1e-6) << heading;
    // The sea reads its wind back within [-pi, pi]: a west wind is 270, not -90.
    EXPECT_NEAR(HeadingFromSea(-kPi / 2), 270.0, 1e-6);
    EXPECT_NEAR(HeadingFromSea(-kPi), 180.0, 1e-6);
}

} // namespace
