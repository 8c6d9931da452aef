// The light the sea takes from the façade: the sun's or moon's direction and
// colour and the ambient light as the single queries report them (faded
// toward space above the atmosphere), the sky's overcast with them, and
// nothing written without a sky or an output.
#include "support/AtmosphereFolder.h"
#include "support/FakeSky.h"
#include "support/SkyHooks.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Location.h>
#include <Welkara/SeaLevelLight.h>

#include <gtest/gtest.h>

namespace {

using Welkara::Atmosphere;

// A sky under a deck, with an overcast of its own.
class OvercastSky : public WelkaraTest::FakeSky {
public:
    Welkara::Color* GetOvercastAmbientColor(Welkara::Color* out) override
    {
        *out = Welkara::Color(0.3f, 0.35f, 0.4f, 1.0f);
        return out;
    }
    double GetOvercastAmount() const override { return 0.75; }
    double GetOvercastDirectShare() const override { return 0.2; }
    double GetOvercastAmbientShare() const override { return 0.6; }
};

class AtmosphereLightTest : public ::testing::Test {
protected:
    void SetUp() override { Welkara::Configuration::Clear(); }
    void TearDown() override { WelkaraTest::SkyHooks() = WelkaraTest::BuiltInSkyHooks(); }

    void Init(int expected)
    {
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), expected);
    }
    void SetAltitude(double altitude)
    {
        Welkara::Location place = atmosphere_.GetConditions()->GetLocation();
        place.altitude = altitude;
        ASSERT_TRUE(atmosphere_.GetConditions()->SetLocation(place));
    }
    // The record against the façade's own queries, channel by channel.
    void ExpectTheQueries(const Welkara::SeaLevelLight& sea)
    {
        float direction[3] = {}, sun[3] = {}, ambient[3] = {};
        atmosphere_.GetSunOrMoonPosition(&direction[0], &direction[1], &direction[2]);
        atmosphere_.GetSunOrMoonColor(&sun[0], &sun[1], &sun[2]);
        atmosphere_.GetAmbientColor(&ambient[0], &ambient[1], &ambient[2]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sea.direction[i], direction[i]) << i;
            EXPECT_EQ(sea.sunOrMoon[i], sun[i]) << i;
            EXPECT_EQ(sea.ambient[i], ambient[i]) << i;
        }
    }

    WelkaraTest::AtmosphereFolder folder_{"# empty\n", true};
    Atmosphere atmosphere_;
};

TEST_F(AtmosphereLightTest, TheSeaTakesTheQueriedLightAndTheSkysOvercast)
{
    WelkaraTest::SkyHooks().createSky =
        +[](const Welkara::FrameContext*, Welkara::ThreadCameraStreamData*) -> Welkara::Sky* {
        return new OvercastSky();
    };
    Init(Atmosphere::kOk);

    Welkara::SeaLevelLight sea;
    ASSERT_TRUE(atmosphere_.GetSeaLevelLight(&sea));
    ExpectTheQueries(sea);
    // The fake sky's colour (0.5, 0.25, 2) normalised, straight up.
    EXPECT_FLOAT_EQ(sea.sunOrMoon[0], 0.25f);
    EXPECT_FLOAT_EQ(sea.ambient[2], 1.0f);
    EXPECT_FLOAT_EQ(sea.direction[1], 1.0f);
    EXPECT_EQ(sea.overcastAmount, 0.75);
    EXPECT_EQ(sea.overcastDirectShare, 0.2);
    EXPECT_EQ(sea.overcastAmbientShare, 0.6);
    EXPECT_FLOAT_EQ(sea.overcastAmbient[1], 0.35f);

    // Half the atmosphere's height above it, the sun has the colour of space
    // and the sky gives no ambient light.
    SetAltitude(1.5 * atmosphere_.GetAtmosphereHeight());
    ASSERT_TRUE(atmosphere_.GetSeaLevelLight(&sea));
    ExpectTheQueries(sea);
    EXPECT_FLOAT_EQ(sea.sunOrMoon[1], Atmosphere::GetTopOfAtmosphereColor().g);
    EXPECT_FLOAT_EQ(sea.ambient[2], 0.0f);

    EXPECT_FALSE(atmosphere_.GetSeaLevelLight(nullptr));
}

TEST_F(AtmosphereLightTest, WithoutASkyTheRecordIsLeftAsItWas)
{
    WelkaraTest::SkyHooks().createSky = nullptr;
    Init(Atmosphere::kSkyUnavailable);
    Welkara::SeaLevelLight sea;
    sea.overcastAmount = -1.0;
    sea.sunOrMoon[0] = -1.0f;
    EXPECT_FALSE(atmosphere_.GetSeaLevelLight(&sea));
    EXPECT_EQ(sea.overcastAmount, -1.0);
    EXPECT_EQ(sea.sunOrMoon[0], -1.0f);
}

} // namespace
