// Stratocumulus decks drawn by the sky façade on the real OpenGL back-ends
// at noon: lumpy grey-white cloud with gaps of blue sky from below, sunlit
// tops brighter than the shaded bases, patchy shadows on the ground, and,
// for the volumetric deck, cloud all around a camera that flies into it; the
// particle overcast's top also at dawn and by moonlight.
#include "support/CloudSceneFixture.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/LocalTime.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

constexpr int kSize = 128;

// A view with a deck against the same view of the clear sky: the pixels
// where cloud hides the sky (the blue at least halved), where it veils it
// (a quarter of the blue gone) and the gaps where the sky shows (nine
// tenths of the blue left), with the brightness and greyness of the
// covered pixels.
struct Cover {
    int covered = 0, veiled = 0, gaps = 0, total = 0;
    double brightness = 0.0, spread = 0.0, saturation = 0.0;
    std::vector<double> levels;

    Cover(const RgbFrame& clear, const RgbFrame& cloudy)
    {
        double squares = 0.0;
        for (int y = 0; y < clear.Height(); ++y)
            for (int x = 0; x < clear.Width(); ++x) {
                const RgbColor sky = clear.Pixel(x, y), c = cloudy.Pixel(x, y);
                ++total;
                if (c.Saturation() < 0.75 * sky.Saturation()) ++veiled;
                if (c.Saturation() < 0.5 * sky.Saturation()) {
                    ++covered;
                    levels.push_back(c.Brightness());
                    brightness += c.Brightness();
                    squares += c.Brightness() * c.Brightness();
                    saturation += c.Saturation();
                } else if (c.Saturation() > 0.9 * sky.Saturation()) {
                    ++gaps;
                }
            }
        if (covered > 0) {
            brightness /= covered;
            saturation /= covered;
            spread = std::sqrt(std::max(0.0, squares / covered - brightness * brightness));
        }
    }
    double CoveredShare() const { return static_cast<double>(covered) / total; }
    double GapShare() const { return static_cast<double>(gaps) / total; }
    double VeiledShare() const { return static_cast<double>(veiled) / total; }
    double Median() const
    {
        if (levels.empty()) return 0.0;
        std::vector<double> sorted = levels;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

class StratocumulusOnBackends : public CloudSceneFixture {
protected:
    StratocumulusOnBackends() : CloudSceneFixture(kSize) {}

    // A deck 600 m thick, its base at 1500 m, about half covered, 12 km
    // across unless said.
    CloudLayer* AddDeck(int type, double size = 12000.0)
    {
        return CloudSceneFixture::AddDeck(type, [size](CloudLayer* deck) {
            deck->SetRandomSeed(7);
            deck->SetBaseLength(size);
            deck->SetBaseWidth(size);
            deck->SetBaseAltitude(1500.0, true, nullptr);
            deck->SetThickness(600.0);
            deck->SetDensity(0.6);
        });
    }

    // The tour's overcast: a particle deck 3 km thick, closed, following the
    // camera.
    CloudLayer* AddOvercast()
    {
        return CloudSceneFixture::AddDeck(Welkara::CloudType::StratocumulusParticle, [](CloudLayer* d) {
            d->SetRandomSeed(7);
            d->SetBaseLength(100000.0);
            d->SetBaseWidth(100000.0);
            d->SetBaseAltitude(1800.0, true, nullptr);
            d->SetThickness(3000.0);
            d->SetDensity(1.0);
            d->SetWrapAroundCamera(true);
        });
    }

    RgbFrame View(const Vector3& eye, const Vector3& target, const Vector3& up, double fov, const char* name)
    {
        LookFrom(eye, target, up, fov);
        DrawFrame();
        const RgbFrame frame = DrawFrame();
        Save(frame, name);
        return frame;
    }
    // Up from the ground, tilted north to keep the noon sun out of view.
    RgbFrame FromBelow(const char* name)
    {
        return View(Vector3(0, 100, 0), Vector3(0, 1040, -342), Vector3(0, 0, -1), 60.0, name);
    }
    // Down from 3 km above the deck, where black lies under the sky's horizon.
    RgbFrame FromAbove(const char* name)
    {
        return View(Vector3(0, 4500, 0), Vector3(0, 0, 0), Vector3(0, 0, -1), 60.0, name);
    }
};

TEST_P(StratocumulusOnBackends, FromBelowTheDeckIsLumpyGreyWhiteCloudWithGapsOfSky)
{
    const RgbFrame clear = FromBelow("stratocumulus-clear");
    ASSERT_NE(AddDeck(Welkara::CloudType::Stratocumulus), nullptr);
    const Cover below(clear, FromBelow("stratocumulus-below"));
    EXPECT_GT(below.CoveredShare(), 0.4);
    EXPECT_GT(below.GapShare(), 0.15) << "gaps";
    EXPECT_LT(below.saturation, 0.12) << "grey-white";
    EXPECT_GT(below.brightness, 0.45) << "not dark";
    EXPECT_GT(below.spread, 0.1) << "lumpy: shaded bases, bright thin edges";
}

TEST_P(StratocumulusOnBackends, TheSunlitTopsAreBrighterThanTheShadedBases)
{
    const RgbFrame clear = FromBelow("stratocumulus-clear");
    ASSERT_NE(AddDeck(Welkara::CloudType::Stratocumulus), nullptr);
    const Cover bases(clear, FromBelow("stratocumulus-bases"));
    // Over the black under the sky's horizon everything lit is cloud.
    const RgbFrame above = FromAbove("stratocumulus-tops");
    std::vector<double> tops;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (above.Pixel(x, y).Brightness() > 0.08) tops.push_back(above.Pixel(x, y).Brightness());
    ASSERT_GT(tops.size(), static_cast<std::size_t>(kSize * kSize / 4));
    std::sort(tops.begin(), tops.end());
    const double topMedian = tops[tops.size() / 2];
    EXPECT_GT(topMedian, 0.8) << "white";
    EXPECT_GT(topMedian, bases.Median() + 0.15);
}

TEST_P(StratocumulusOnBackends, CloudSeenAlongTheDeckIsShadedSmoothlyFromPixelToPixel)
{
    // Low over the horizon the rays graze the deck for kilometres: a march
    // whose long steps shade each pixel with the light of wherever its step
    // happened to land hatched the far clouds pixel by pixel.
    ASSERT_NE(AddDeck(Welkara::CloudType::Stratocumulus, 30000.0), nullptr);
    const RgbFrame frame =
        View(Vector3(0, 100, 0), Vector3(0, 100 + 0.105, -0.995), Vector3(0, 1, 0), 12.0, "stratocumulus-along");
    // Across each row, how far a cloud pixel stands out of the line through
    // its neighbours, against how far it stands out of the line through the
    // pixels two away: shading that varies smoothly stands out more the
    // wider the spacing (four times as far on a smooth curve), hatching
    // alternates from pixel to pixel and stands out as far either way (1.1
    // times for the hatched march, 2.2 for the smooth one).
    double fine = 0.0, coarse = 0.0;
    int count = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 2; x + 2 < kSize; ++x) {
            bool cloud = true;
            for (int dx = -2; dx <= 2; ++dx) cloud = cloud && frame.Pixel(x + dx, y).Saturation() < 0.12;
            if (!cloud) continue;
            auto b = [&](int dx) { return frame.Pixel(x + dx, y).Brightness(); };
            fine += std::abs(b(0) - 0.5 * (b(-1) + b(1)));
            coarse += std::abs(b(0) - 0.5 * (b(-2) + b(2)));
            ++count;
        }
    ASSERT_GT(count, kSize * kSize / 10) << "cloud along the horizon";
    fine /= count;
    coarse /= count;
    EXPECT_GT(coarse, 1.6 * fine) << "hatched: " << fine << " against " << coarse;
}

TEST_P(StratocumulusOnBackends, ACameraFlyingIntoTheDeckIsSurroundedByCloud)
{
    CloudLayer* deck = AddDeck(Welkara::CloudType::Stratocumulus);
    ASSERT_NE(deck, nullptr);
    // Into the widest of the deck's clouds, a third of the way up it, from
    // the west.
    const Welkara::Cloud* widest = nullptr;
    double area = 0.0, height = 0.0;
    for (const Welkara::Cloud* cloud : deck->GetStreamData(atmosphere_->GetDefaultStream())->clouds) {
        double sx = 0.0, sz = 0.0, sy = 0.0;
        cloud->GetSize(&sx, &sz, &sy);
        if (sx * sz > area) {
            area = sx * sz;
            height = sy;
            widest = cloud;
        }
    }
    ASSERT_NE(widest, nullptr);
    const Vector3 inside = widest->worldPosition + Vector3(0.0, height / 3.0, 0.0);
    auto cloudShare = [&](const Vector3& eye, const Vector3& toward, const char* name) {
        const RgbFrame frame = View(eye, eye + toward, Vector3(0, 1, 0), 60.0, name);
        int cloud = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const RgbColor c = frame.Pixel(x, y);
                if (c.Brightness() > 0.08 && c.Saturation() < 0.2) ++cloud;
            }
        return static_cast<double>(cloud) / (kSize * kSize);
    };
    // From afar the deck is a band along the horizon; near its edge it fills
    // most of the view; inside, cloud is all around.
    EXPECT_LT(cloudShare(inside - Vector3(8000, 0, 0), Vector3(1, 0, 0), "stratocumulus-approach"), 0.2);
    EXPECT_GT(cloudShare(inside - Vector3(1000, 0, 0), Vector3(1, 0, 0), "stratocumulus-edge"), 0.5);
    EXPECT_GT(cloudShare(inside, Vector3(1, 0, 0), "stratocumulus-inside"), 0.9);
    EXPECT_GT(cloudShare(inside, Vector3(1, 1, 0), "stratocumulus-inside-up"), 0.9);
    EXPECT_GT(cloudShare(inside, Vector3(1, -1, 0), "stratocumulus-inside-down"), 0.9);
}

TEST_P(StratocumulusOnBackends, TheParticleDeckFromBelowIsSoftGreyCloudWithGapsOfSky)
{
    const RgbFrame clear = FromBelow("stratocumulus-clear");
    ASSERT_NE(AddDeck(Welkara::CloudType::StratocumulusParticle), nullptr);
    const Cover below(clear, FromBelow("stratocumulus-particles-below"));
    EXPECT_GT(below.VeiledShare(), 0.4);
    EXPECT_GT(below.CoveredShare(), 0.05) << "grey where the puffs gather";
    EXPECT_GT(below.GapShare(), 0.1) << "gaps";
    EXPECT_GT(below.brightness, 0.4);
}

TEST_P(StratocumulusOnBackends, AParticleDeckAtHalfAlphaLiesBetweenTheSkyAndItselfAtFullAlpha)
{
    // Its puffs are blended by their alpha: half the alpha lets more of the
    // sky through and leaves their colour as it is, where fading their
    // colour as well drew the deck darker than both.
    auto look = [&](const char* name) {
        return View(Vector3(0, 100, 0), Vector3(0, 1100, 0), Vector3(0, 0, -1), 60.0, name).Mean(0, 0, kSize, kSize);
    };
    const RgbColor sky = look("overcast-clear");
    CloudLayer* deck = AddOvercast();
    ASSERT_NE(deck, nullptr);
    deck->alpha = 1.0;
    const RgbColor full = look("overcast-full");
    deck->alpha = 0.5;
    const RgbColor half = look("overcast-half");
    for (auto channel : {&RgbColor::r, &RgbColor::g, &RgbColor::b}) {
        const double a = sky.*channel, b = full.*channel, h = half.*channel;
        EXPECT_GE(h, std::min(a, b)) << "sky " << a << ", full " << b << ", half " << h;
        EXPECT_LE(h, std::max(a, b)) << "sky " << a << ", full " << b << ", half " << h;
    }
}

TEST_P(StratocumulusOnBackends, AnOvercastsTopSeenFromAboveTakesTheSunAndItsUndersideStaysGrey)
{
    ASSERT_NE(AddOvercast(), nullptr);
    struct Look {
        RgbColor top, sky, underside;
    };
    auto at = [&](int hour, const char* name) {
        Welkara::LocalTime time = atmosphere_->GetConditions()->GetTime();
        time.SetHour(hour);
        time.SetMinute(0);
        atmosphere_->GetConditions()->SetTime(time);
        // From 1 km over the puffs' tops, 10 degrees down: the deck fills
        // the lower half, the clear sky over it the top quarter; from the
        // ground straight up.
        const RgbFrame above = View(Vector3(0, 6000, 0), Vector3(0, 6000 - 176, -1000), Vector3(0, 1, 0), 60.0,
                                    (std::string("overcast-top-") + name).c_str());
        const RgbFrame below = View(Vector3(0, 100, 0), Vector3(0, 1100, 0), Vector3(0, 0, -1), 60.0,
                                    (std::string("overcast-underside-") + name).c_str());
        return Look{above.Mean(0, 0, kSize, kSize / 2), above.Mean(0, kSize * 3 / 4, kSize, kSize),
                    below.Mean(0, 0, kSize, kSize)};
    };
    const Look noon = at(12, "noon"), dawn = at(7, "dawn"), night = at(3, "night");

    // At noon the top is white, no darker than the clear sky over it and
    // well over its underside, which keeps the grey blue of the light under
    // the deck that it had.
    EXPECT_GE(noon.top.Brightness(), noon.sky.Brightness());
    EXPECT_GT(noon.top.Brightness(), noon.underside.Brightness() + 0.1);
    EXPECT_LT(noon.top.b - noon.top.r, 0.5 * (noon.underside.b - noon.underside.r));
    EXPECT_NEAR(noon.underside.Brightness(), 0.53, 0.03);
    // A sun some 3 degrees up lights the top white-gold, well over its
    // underside, which stays grey.
    EXPECT_GT(dawn.top.r - dawn.top.b, 0.15);
    EXPECT_GT(dawn.top.Brightness(), dawn.underside.Brightness() + 0.1);
    EXPECT_LT(dawn.underside.r, dawn.underside.b);
    // High in the night sky the moon lights the top about as the underside,
    // without a glow.
    EXPECT_LT(night.top.Brightness(), night.underside.Brightness() + 0.03);
    EXPECT_LT(night.top.Brightness(), 0.4 * noon.top.Brightness());
}

TEST_P(StratocumulusOnBackends, TheCloudsCastPatchyShadows)
{
    // The shadow map's light camera is orthographic: the deck's base and
    // top are drawn, marched along the light.
    ASSERT_NE(AddDeck(Welkara::CloudType::Stratocumulus), nullptr);
    LookFrom(Vector3(0, 100, 3000), Vector3(0, 100, 0), Vector3(0, 1, 0), 60.0);
    DrawFrame();
    RenderMap();
    SaveMap("stratocumulus-shadows");
    int shaded = 0, lit = 0, mapped = 0;
    for (double x = -4000.0; x <= 4000.0; x += 200.0)
        for (double z = -4000.0; z <= 4000.0; z += 200.0) {
            const double light = LightAt(Vector3(x, 0.0, z));
            if (light < 0.0) continue;
            ++mapped;
            shaded += light < 0.6 ? 1 : 0;
            lit += light > 0.9 ? 1 : 0;
        }
    ASSERT_GT(mapped, 1000);
    // Under the clouds the ground is in shade, in the gaps it is in the sun.
    EXPECT_GT(shaded, mapped / 5);
    EXPECT_GT(lit, mapped / 5);
}

INSTANTIATE_TEST_SUITE_P(Modules, StratocumulusOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
