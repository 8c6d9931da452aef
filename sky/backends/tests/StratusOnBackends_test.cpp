// Stratus decks drawn by the sky façade on the real OpenGL back-ends: an
// overcast deck over the noon sky darkens and greys it overhead and hides
// the sun, its base takes its tint from the sky's ambient light alone, its
// top seen from above is a bright floor, a camera inside the
// deck sees fog, and a deck switched off fades out over its fade time.
#include "support/CloudSceneFixture.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

class StratusOnBackends : public CloudSceneFixture {
protected:
    StratusOnBackends() : CloudSceneFixture(64) {}

    // An overcast deck wrapping around the camera, its base at 1800.
    CloudLayer* AddOvercast()
    {
        return AddDeck(Welkara::CloudType::Stratus, [](CloudLayer* deck) {
            deck->SetWrapAroundCamera(true);
            deck->SetBaseAltitude(1800.0, true, nullptr);
            deck->SetThickness(200.0);
            deck->SetDensity(1.0);
        });
    }

    Vector3 SunDirection()
    {
        float x = 0, y = 0, z = 0;
        atmosphere_->GetSunPosition(&x, &y, &z);
        return Vector3(x, y, z);
    }

    RgbFrame LookUp()
    {
        LookFrom(eye_, eye_ + Vector3(0, 1, 0), Vector3(0, 0, -1), 60.0);
        DrawFrame();
        return DrawFrame();
    }
    RgbFrame LookAtSun()
    {
        LookFrom(eye_, eye_ + SunDirection(), Vector3(0, 1, 0), 30.0);
        DrawFrame();
        return DrawFrame();
    }

    RgbColor Centre(const RgbFrame& frame) const { return frame.Mean(24, 24, 40, 40); }

    Vector3 eye_{0, 100, 0};
};

TEST_P(StratusOnBackends, AnOvercastNoonIsDarkerAndGreyerOverheadAndHidesTheSun)
{
    const RgbFrame clearUp = LookUp();
    const RgbFrame clearSun = LookAtSun();
    ASSERT_NE(AddOvercast(), nullptr);
    const RgbFrame overcastUp = LookUp();
    const RgbFrame overcastSun = LookAtSun();
    Save(clearUp, "clear-zenith");
    Save(clearSun, "clear-sun");
    Save(overcastUp, "overcast-zenith");
    Save(overcastSun, "overcast-sun");

    const RgbColor clear = Centre(clearUp), overcast = Centre(overcastUp);
    EXPECT_GT(clear.Blueness(), 1.5) << "the clear noon sky is blue overhead";
    EXPECT_LT(overcast.Brightness(), clear.Brightness() * 0.9);
    EXPECT_LT(overcast.Saturation(), clear.Saturation() * 0.5);
    EXPECT_GT(overcast.Brightness(), 0.1) << "an overcast sky is grey, not black";

    // The sun's disc burns the middle of the clear view white; under the
    // deck the middle is no brighter than the rest of the grey.
    EXPECT_GT(clearSun.Pixel(32, 32).Brightness(), 0.95);
    const RgbColor middle = overcastSun.Mean(28, 28, 36, 36), all = overcastSun.Mean(0, 0, 64, 64);
    EXPECT_LT(middle.Brightness(), 0.9);
    EXPECT_LT(middle.Brightness(), all.Brightness() + 0.1);
}

TEST_P(StratusOnBackends, TheBaseTakesItsTintFromTheSkysAmbientLight)
{
    // The base is lit through the deck's sky and ground colours, both the
    // sky's cloud ambient colour (the clear sky's light, blue at noon); the
    // deck adds no tint of its own.
    ASSERT_NE(AddOvercast(), nullptr);
    const RgbColor tinted = Centre(LookUp());
    Welkara::Color ambient;
    atmosphere_->GetDefaultStream()->GetSky()->GetCloudAmbientColor(&ambient);
    ASSERT_GT(ambient.b, ambient.r + 0.1) << "a blue ambient light at noon";
    EXPECT_GT(tinted.b, tinted.r + 0.05) << "the base in the ambient's blue";

    // Scales that turn both colours grey turn the base grey.
    const double least = std::min({ambient.r, ambient.g, ambient.b});
    for (const char* colour : {"stratus-sky-color-scale-", "stratus-ground-color-scale-"}) {
        Welkara::Configuration::Set((std::string(colour) + "r").c_str(), std::to_string(least / ambient.r).c_str());
        Welkara::Configuration::Set((std::string(colour) + "g").c_str(), std::to_string(least / ambient.g).c_str());
        Welkara::Configuration::Set((std::string(colour) + "b").c_str(), std::to_string(least / ambient.b).c_str());
    }
    atmosphere_->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
    ASSERT_NE(AddOvercast(), nullptr);
    const RgbFrame greyed = LookUp();
    Save(greyed, "overcast-zenith-grey-ambient");
    EXPECT_LT(Centre(greyed).Saturation(), 0.02);
}

TEST_P(StratusOnBackends, FromAboveTheDeckIsABrightWhiteFloor)
{
    ASSERT_NE(AddOvercast(), nullptr);
    const RgbFrame below = LookUp();
    const Vector3 above(0, 3000, 0);
    LookFrom(above, above + Vector3(0, -1, 0), Vector3(0, 0, -1), 60.0);
    DrawFrame();
    const RgbFrame top = DrawFrame();
    Save(top, "deck-from-above");
    // The sunlit top sends back more light than the base lets through.
    EXPECT_GT(Centre(top).Brightness(), Centre(below).Brightness() + 0.1);
    EXPECT_LT(Centre(top).Saturation(), 0.15);
}

TEST_P(StratusOnBackends, ACameraInsideTheDeckSeesFog)
{
    // Looking along the horizon from just under the deck's top.
    const Vector3 inside(0, 1950, 0);
    LookFrom(inside, inside + Vector3(0, 0, -1), Vector3(0, 1, 0), 60.0);
    DrawFrame();
    const RgbFrame clear = DrawFrame();
    ASSERT_NE(AddOvercast(), nullptr);
    DrawFrame();
    const RgbFrame fogged = DrawFrame();
    Save(clear, "clear-horizon");
    Save(fogged, "inside-deck");

    EXPECT_TRUE(atmosphere_->GetFogEnabled());
    float density = 0, r = 0, g = 0, b = 0;
    atmosphere_->GetFogSettings(&density, &r, &g, &b);
    EXPECT_GE(density, 0.004f) << "the slab's fog, not the visibility's";

    // Above the horizon the sky's gradient and blue give way to an even,
    // grey veil of about the fog's colour.
    const RgbColor veil = fogged.Mean(0, 36, 64, 64);
    EXPECT_GT(clear.BrightnessSpread(0, 36, 64, 64), 0.02);
    EXPECT_LT(fogged.BrightnessSpread(0, 36, 64, 64), clear.BrightnessSpread(0, 36, 64, 64) * 0.5);
    EXPECT_LT(veil.Saturation(), 0.1);
    EXPECT_LT(veil.Saturation(), clear.Mean(0, 36, 64, 64).Saturation() * 0.5);
    EXPECT_NEAR(veil.Brightness(), (r + g + b) / 3.0, 0.15);
}

TEST_P(StratusOnBackends, ADeckSwitchedOffFadesOutOverItsFadeTime)
{
    const RgbFrame clear = LookUp();
    CloudLayer* deck = AddOvercast();
    ASSERT_NE(deck, nullptr);
    const RgbFrame overcast = LookUp();
    deck->SetEnabled(false, 2000, nullptr, false);
    // The fade starts with the next frame's reading of the clock; the sky
    // follows the deck's fade one frame later.
    DrawFrame(0.0f, 10);
    EXPECT_DOUBLE_EQ(deck->GetFade(nullptr), 1.0);
    const RgbFrame half = DrawFrame(0.0f, 1000);
    EXPECT_DOUBLE_EQ(deck->GetFade(nullptr), 0.5);
    DrawFrame(0.0f, 1000);
    EXPECT_DOUBLE_EQ(deck->GetFade(nullptr), 0.0);
    EXPECT_FALSE(deck->IsEnabledFor(nullptr));
    const RgbFrame after = DrawFrame(0.0f, 40);
    Save(overcast, "before-fading");
    Save(half, "fading-halfway");
    Save(after, "faded");

    auto distance = [](const RgbColor& a, const RgbColor& b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    };
    ASSERT_GT(distance(Centre(clear), Centre(overcast)), 0.3);
    EXPECT_GT(distance(Centre(half), Centre(overcast)), 0.1);
    EXPECT_GT(distance(Centre(half), Centre(clear)), 0.1);
    EXPECT_LT(distance(Centre(after), Centre(clear)), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Modules, StratusOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
