// A cumulus cloud in the clear air's haze, drawn by the sky façade on the real
// OpenGL back-ends, headless: against the sky behind it the cloud keeps the
// share of its contrast the terrain and the sea keep at its distance, 2 % at
// the visibility (exp(-3.912 d / V)), in haze that does not thin with height,
// save over the outer part of a deck that ends nearer than the haze hides it;
// in haze that thins above the eye, as it does by default, it keeps more.
#include "support/FacadeView.h"

#include "clouds/cumulus/CumulusCloudRenderingParameters.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Location.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace BackendTest {
namespace {

using Welkara::Vector3;

constexpr int kSize = 160;
constexpr double kVisibility = 40000.0; // the tour's
constexpr double kBase = 1500.0;
const Vector3 kCloudSize{1000, 600, 1000};
// At sea level, looking up at the cloud's middle against the blue sky.
const Vector3 kEye{0, 0, 0};

class CumulusHazeOnBackends : public FacadeView {
protected:
    CumulusHazeOnBackends() : FacadeView(kSize) {}

    void SetUp() override
    {
        FacadeView::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // At sea level the haze is the visibility's own.
        Welkara::Location place = atmosphere_->GetConditions()->GetLocation();
        place.altitude = 0.0;
        ASSERT_TRUE(atmosphere_->GetConditions()->SetLocation(place));
        // The puffs as they are: the cards' haze is CloudCardsOnBackends'.
        atmosphere_->GetDefaultStream()->GetCumulusCloudRenderingParameters()->SetCloudCards(false);
    }

    // A deck following the eye, as the tour's and interactive mode's do, of
    // the side, with one cloud whose base's centre stands `away` north of
    // the eye, at the deck's base.
    Welkara::CloudLayer* AddDeckWithOneCloud(double side, double away)
    {
        Welkara::CloudLayer* deck =
            Welkara::CloudLayerFactory::Create(Welkara::CloudType::CumulusCongestus, atmosphere_.get());
        EXPECT_NE(deck, nullptr);
        if (!deck) return nullptr;
        deck->SetBaseLength(side);
        deck->SetBaseWidth(side);
        deck->SetWrapAroundCamera(true);
        deck->SetBaseAltitude(kBase, true, nullptr);
        deck->SetLayerPosition(kEye.x, kEye.z, nullptr);
        atmosphere_->GetConditions()->AddCloudLayer(deck);
        deck->SetRandomSeed(7);
        EXPECT_TRUE(deck->AddCloudAt(*atmosphere_, Vector3(0, 0, -away), kCloudSize, nullptr));
        return deck;
    }

    // The frame looking at the cloud's middle, once the cloud is lit and its
    // fog colour read, with the visibility given.
    RgbFrame Look(double away, double visibility)
    {
        atmosphere_->GetConditions()->SetVisibility(visibility);
        const Vector3 middle(0, kBase + kCloudSize.y / 2, -away);
        const double fov = 2.4 * std::atan(kCloudSize.x / (middle - kEye).Length()) * 180.0 / M_PI;
        for (int frame = 0; frame < 3; ++frame) Draw(kEye, middle, fov);
        return Draw(kEye, middle, fov);
    }

    // The cloud's contrast against the sky behind it with the haze over
    // that without it: in the sum over the pixels and channels of how far
    // each frame stands from the sky alone.
    static double KeptContrast(const RgbFrame& hazed, const RgbFrame& clear, const RgbFrame& sky)
    {
        double kept = 0.0, whole = 0.0;
        for (int y = 0; y < sky.Height(); ++y)
            for (int x = 0; x < sky.Width(); ++x)
                for (int c = 0; c < 3; ++c) {
                    kept += std::fabs(hazed.At(x, y, c) - sky.At(x, y, c));
                    whole += std::fabs(clear.At(x, y, c) - sky.At(x, y, c));
                }
        return whole > 0.0 ? kept / whole : 0.0;
    }

    // What the cloud `away` north keeps, in a deck of the side.
    double Kept(double side, double away, const std::string& name)
    {
        Welkara::CloudLayer* deck = AddDeckWithOneCloud(side, away);
        if (!deck) return 0.0;
        const RgbFrame hazed = Look(away, kVisibility);
        Save(name);
        // Clear air, in a deck that stays where it was put (no end to fade at).
        deck->SetWrapAroundCamera(false);
        const RgbFrame clear = Look(away, std::numeric_limits<double>::infinity());
        deck->SetEnabled(false, 0, nullptr, false);
        const RgbFrame sky = Look(away, kVisibility);
        atmosphere_->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
        return KeptContrast(hazed, clear, sky);
    }

    // What the terrain and the sea keep as far away as the cloud's middle.
    static double Law(double away)
    {
        const double distance = (Vector3(0, kBase + kCloudSize.y / 2, -away) - kEye).Length();
        return std::exp(-3.912 * distance / kVisibility);
    }
};

TEST_P(CumulusHazeOnBackends, ACloudKeepsTheContrastTheHazeOfItsDistanceLeaves)
{
    atmosphere_->SetConfigOption("haze-scale-height-meters", "0");
    struct Case {
        const char* name;
        double side, away;
    };
    // The tour's deck (50 km) 8 km out, and a cloud 20 km out in a deck
    // ending 32 km off. The haze is that of the cloud's middle: its puffs
    // stand up to 500 m nearer or farther, where the law leaves 5 % more or
    // less at 8 km; a tenth leaves room for that and no more.
    for (const Case& c : {Case{"haze-8km", 50000, 8000}, Case{"haze-20km", 64000, 20000}}) {
        const double kept = Kept(c.side, c.away, c.name);
        std::printf("%s: the cloud keeps %.3f of its contrast, the law %.3f\n", c.name, kept, Law(c.away));
        EXPECT_NEAR(kept / Law(c.away), 1.0, 0.1) << c.name;
    }
    // Over the outer fifth of a deck that ends nearer than the haze hides
    // it, the cloud fades further, but is still drawn.
    const double kept = Kept(28000, 12000, "haze-deck-end");
    std::printf("12 km out in a deck ending 14 km off: the cloud keeps %.3f of its contrast, the law %.3f\n", kept,
                Law(12000));
    EXPECT_LT(kept, 0.9 * Law(12000));
    EXPECT_GT(kept, 0.3 * Law(12000));
}

// By default the haze thins over 1500 m above the eye: along the path up to
// the cloud's middle, 1800 m above the eye, its mean density is 58 % of the
// eye's, and the cloud 8 km out keeps 0.63 of its contrast, not 0.45.
TEST_P(CumulusHazeOnBackends, HazeThinningAboveTheEyeLeavesAHighCloudMore)
{
    const double kept = Kept(50000, 8000, "haze-8km-thinning");
    const double x = (kBase + kCloudSize.y / 2) / 1500.0;
    const double thinned = std::pow(Law(8000), (1.0 - std::exp(-x)) / x);
    std::printf("the cloud keeps %.3f of its contrast, the thinning haze %.3f, the level law %.3f\n", kept,
                thinned, Law(8000));
    EXPECT_NEAR(kept / thinned, 1.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Modules, CumulusHazeOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
