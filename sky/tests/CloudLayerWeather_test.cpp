// A deck's weather at the camera: its precipitation settings, where it has
// precipitation, how that thins toward a cloud's edges, and the sandstorm's
// fog.
#include "support/TestCloudLayer.h"

#include <Welkara/Camera.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

namespace {

using Welkara::ThreadCameraStreamData;
using Welkara::Vector3;
using WelkaraTest::TestCloudLayer;
namespace Precipitation = Welkara::PrecipitationType;

// Holds one deck and moves the stream's camera around it. The stream is declared first, so it
// outlives the deck, and the destructor releases the deck's clouds and stream data while both
// exist.
class CloudLayerWeatherTest : public ::testing::Test {
protected:
    CloudLayerWeatherTest() { Welkara::Configuration::Clear(); }
    ~CloudLayerWeatherTest() override
    {
        deck_.DeleteClouds(&stream_);
        deck_.ReleaseStreamData(&stream_);
    }

    // Deck 2000 x 2000 from 1000 to 1700 with one cloud 1000 x 1000 at its centre.
    void SeedCentralCloud()
    {
        deck_.seeds = {{Vector3(), Vector3(1000, 700, 1000), 0.5}};
        // A fatal assertion leaves just this helper; the calling test goes on after it.
        ASSERT_TRUE(deck_.SeedClouds(nullptr, &stream_));
        deck_.Update(false, nullptr, 0, nullptr, &stream_);
    }
    void PutCamera(double x, double y, double z)
    {
        // The target lies one unit along x from the eye, so the view direction is valid at any
        // position and the same for all of them.
        stream_.GetCamera()->LookAt(Vector3(x, y, z), Vector3(x + 1, y, z), Vector3(0, 1, 0));
    }
    double EdgeFactorAt(double x, double y, double z)
    {
        PutCamera(x, y, z);
        return deck_.GetPrecipitationEdgeFactor(nullptr, 1.0, &stream_);
    }

    ThreadCameraStreamData stream_{true, 1.0, false};
    TestCloudLayer deck_;
};

TEST_F(CloudLayerWeatherTest, SettingsKeepOneEntryPerKindAndNoneClearsThemAll)
{
    deck_.SetPrecipitation(Precipitation::Rain, 0.5, 10, 20, true);
    deck_.SetPrecipitation(Precipitation::Rain, 0.7, 11, 21, false);
    // A negative intensity is stored as 0 and the entry is kept, as the table below shows for kind
    // 3. The second Rain call replaces both the intensity and the effect range of the first.
    deck_.SetPrecipitation(Precipitation::WetSnow, -3.0, -1, -1, false);
    EXPECT_EQ(deck_.GetPrecipitation(), (TestCloudLayer::PrecipitationTable{{1, 0.7}, {3, 0.0}}));
    const auto& range = deck_.GetPrecipitationRanges().at(Precipitation::Rain);
    EXPECT_EQ(range.nearClip, 11.0);
    EXPECT_EQ(range.volumeRadius, 21.0);
    EXPECT_FALSE(range.flag);

    // Kind 5 clears the tables just as None does, instead of adding an entry. The reference taken
    // above must not be used from here on, as its entry is gone.
    deck_.SetPrecipitation(5, 1.0, 1, 1, true);
    EXPECT_TRUE(deck_.GetPrecipitation().empty());
    EXPECT_TRUE(deck_.GetPrecipitationRanges().empty());
    // Puts an entry back first, so that None has something to clear.
    deck_.SetPrecipitation(Precipitation::Sleet, 1.0, 1, 1, true);
    deck_.SetPrecipitation(Precipitation::None, 1.0, 1, 1, true);
    EXPECT_TRUE(deck_.GetPrecipitation().empty());
}

TEST_F(CloudLayerWeatherTest, PrecipitationFallsUnderTheCloudsOfTheDeck)
{
    SeedCentralCloud();
    EXPECT_FALSE(deck_.HasPrecipitationAt(0, 0, 0, &stream_)) << "none set";
    deck_.SetPrecipitation(Precipitation::Rain, 1.0, -1, -1, false);
    EXPECT_TRUE(deck_.HasPrecipitationAt(0, 0, 0, &stream_));
    EXPECT_TRUE(deck_.HasPrecipitationAt(500, 1700, -500, &stream_)) << "bounds count";
    // The deck reaches to 1000 in x, but the cloud ends at 500. Being under the deck is not
    // enough; a cloud must be overhead.
    EXPECT_FALSE(deck_.HasPrecipitationAt(600, 0, 0, &stream_)) << "beside the cloud";
    EXPECT_FALSE(deck_.HasPrecipitationAt(0, 1800, 0, &stream_)) << "above the deck";
    PutCamera(100, 50, 0);
    EXPECT_TRUE(deck_.HasPrecipitationAtCamera(nullptr, &stream_));
    // The Rain entry is still set, so the change of result comes from disabling the deck alone.
    deck_.SetEnabled(false, 0, &stream_, false);
    EXPECT_FALSE(deck_.HasPrecipitationAt(0, 0, 0, &stream_));
}

TEST_F(CloudLayerWeatherTest, PrecipitationThinsOutTowardTheEdgesOfTheCloudAbove)
{
    SeedCentralCloud();
    // The cloud spans -500..500; the threshold 0.1 gives a 100 wide margin.
    struct Case {
        Vector3 camera;
        double factor;
    } cases[] = {
        {{0, 0, 0}, 1.0},
        {{-450, 0, 0}, 0.5},   // half way into the left margin
        {{450, 0, 0}, 0.5},    // and the right one
        {{0, 0, -450}, 0.5},
        {{-480, 0, 450}, 0.104},
        {{800, 0, 0}, 1.0},    // in the deck, under no cloud
        {{1200, 0, 0}, 0.0},   // outside the deck
        {{0, 1800, 0}, 0.0},   // above it
    };
    // The row with 0.104 fixes the shape of the curve. At x = -480 the camera is 20 into the 100
    // wide margin, so t = 0.2 and 3t² - 2t³ = 0.12 - 0.016 = 0.104, where a straight line would
    // give 0.2. Its z lies half way in and gives 0.5; the smaller factor counts, not the product
    // 0.052.
    for (const Case& c : cases)
        EXPECT_NEAR(EdgeFactorAt(c.camera.x, c.camera.y, c.camera.z), c.factor, 1e-12) << c.camera.x;

    // Wrapped flat decks rain evenly.
    deck_.SetWrapAroundCamera(true);
    // The same spot gave 0 before wrapping was turned on, because it lies outside the deck.
    EXPECT_EQ(EdgeFactorAt(1200, 0, 0), 1.0);
}

TEST_F(CloudLayerWeatherTest, ASandstormFogsTheCameraInsideIt)
{
    Welkara::Configuration::Set("sandstorm-fog-red", "0.8");
    Welkara::Configuration::Set("sandstorm-fog-green", "0.6");
    Welkara::Configuration::Set("sandstorm-fog-blue", "0.4");
    deck_.SetBaseAltitude(0.0, false, &stream_);
    deck_.SetThickness(500);
    deck_.Update(false, nullptr, 0, nullptr, &stream_);
    // The fog is checked in two places, the billboard parameters and the renderer. Both objects
    // belong to the stream that is passed to ApplyInCloudFog.
    Welkara::BillboardRenderingParameters* billboards = stream_.GetBillboardRenderingParameters();
    Welkara::Renderer* renderer = stream_.GetRenderer();
    auto fogAt = [&](double x, double y) {
        // Resets density and colour before each probe. A density of -1 afterwards means that the
        // deck left the fog alone, which a result of 0 could not show.
        billboards->SetFogDensity(-1.0);
        billboards->SetFogColor(Welkara::Color(0, 0, 0, 1));
        PutCamera(x, y, 0);
        deck_.ApplyInCloudFog(nullptr, nullptr, nullptr, &stream_);
        return billboards->GetFogDensity();
    };

    EXPECT_EQ(fogAt(0, 0), -1.0) << "only sandstorm decks";
    // Nothing but the type changes between the probe above and the next one at the same spot.
    deck_.SetType(Welkara::CloudType::Sandstorm);
    // At the base: the whole configured density.
    EXPECT_DOUBLE_EQ(fogAt(0, 0), 0.001);
    const Welkara::Color dust = billboards->GetFogColor();
    EXPECT_NEAR(dust.r, 0.8f, 1e-6);
    EXPECT_NEAR(dust.g, 0.6f, 1e-6);
    EXPECT_NEAR(dust.b, 0.4f, 1e-6);
    EXPECT_EQ(dust.a, 1.0f);
    EXPECT_TRUE(renderer->IsFogEnabled());
    double density = 0, start = 0, end = 0;
    float rgba[4];
    renderer->GetFog(&density, &start, &end, rgba);
    EXPECT_DOUBLE_EQ(density, 0.001);
    EXPECT_EQ(start, 1.0);
    EXPECT_EQ(end, 100000.0);

    // Half way up, the fog thins and blends toward the horizon's colour.
    EXPECT_DOUBLE_EQ(fogAt(0, 250), 0.0005);
    // Half of the dust's 0.8 red gives 0.4, so the horizon's colour adds no red here.
    EXPECT_NEAR(billboards->GetFogColor().r, 0.4f, 1e-6);
    // Half way into the edge margin (0.1 of the length).
    EXPECT_DOUBLE_EQ(fogAt(900, 0), 0.0005);
    EXPECT_EQ(fogAt(1100, 0), -1.0) << "outside the deck";
    EXPECT_EQ(fogAt(0, 600), -1.0) << "above it";
}

} // namespace
