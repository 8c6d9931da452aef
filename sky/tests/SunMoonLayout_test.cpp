// Placement of the sun and moon billboards, and the moon-phase images the
// build generates: each image's lit fraction follows the phase it stands for.
#include "model/SunMoonLayout.h"

#include "core/TGALoader.h"

#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/ResourceLoader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Welkara::SunMoonLayout;
using Welkara::Vector3;

TEST(SunMoonLayout, MoonAgeSelectsOneOfThirtyPhases)
{
    EXPECT_EQ(SunMoonLayout::MoonPhaseIndex(0.0), 0);
    EXPECT_EQ(SunMoonLayout::MoonPhaseIndex(Welkara::Pi()), 15);
    EXPECT_EQ(SunMoonLayout::MoonPhaseIndex(Welkara::TwoPi() - 1e-6), 29);
    EXPECT_FALSE(SunMoonLayout::IsDrawablePhase(SunMoonLayout::MoonPhaseIndex(Welkara::TwoPi())));
    EXPECT_FALSE(SunMoonLayout::IsDrawablePhase(SunMoonLayout::MoonPhaseIndex(-0.01)));
    // Ages from a NaN place or time, or too far out for an int index: no phase.
    for (const double age : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300})
        EXPECT_EQ(SunMoonLayout::MoonPhaseIndex(age), -1) << age;
}

TEST(SunMoonLayout, DaylightDimsTheMoonUntilTheSunIsTwentyDegreesDown)
{
    const struct {
        double sunElevation, dimming;
    } cases[] = {{30.0, 0.2}, {0.0, 0.2}, {-10.0, 0.6}, {-20.0, 1.0}, {-45.0, 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(SunMoonLayout::MoonDimming(c.sunElevation, 0.2), c.dimming, 1e-12) << c.sunElevation;
}

TEST(SunMoonLayout, SunIsSkippedOnlyWhenItsWholeImageIsBelowTheHorizon)
{
    // A 0.5-degree sun has a 0.901-degree image.
    EXPECT_TRUE(SunMoonLayout::IsSunBelowHorizon(-2.0, 0.5, 0.0));
    EXPECT_FALSE(SunMoonLayout::IsSunBelowHorizon(-0.85, 0.5, 0.0));
    // A horizon lowered by 2 degrees brings it back.
    EXPECT_FALSE(SunMoonLayout::IsSunBelowHorizon(-2.0, 0.5, Welkara::DegreesToRadians(-2.0)));
}

// The billboard's x axis (first column) is the image's lit side.
Vector3 LitSide(const Welkara::Matrix4& m)
{
    return Vector3(m.GetElement(0, 0), m.GetElement(1, 0), m.GetElement(2, 0));
}

TEST(SunMoonLayout, MoonBillboardTurnsItsLitSideTowardTheSun)
{
    const Vector3 moon(0.0, 50.0, -100.0), sun(100.0, 10.0, 0.0);
    const Vector3 towardSun = LitSide(SunMoonLayout::MoonBillboardMatrix(moon, sun, 1.0, true));
    EXPECT_GT(towardSun.x, 0.9);
    EXPECT_NEAR(towardSun.Dot(moon), 0.0, 1e-9) << "across the line of sight";
    // Waning images are lit on their other side, so the axis turns away.
    const Vector3 waning = LitSide(SunMoonLayout::MoonBillboardMatrix(moon, sun, 4.0, true));
    EXPECT_NEAR(waning.x, -towardSun.x, 1e-12);
    // The third column looks at the viewer, mirrored for a left-handed camera.
    const Welkara::Matrix4 right = SunMoonLayout::MoonBillboardMatrix(moon, sun, 1.0, true);
    const Welkara::Matrix4 left = SunMoonLayout::MoonBillboardMatrix(moon, sun, 1.0, false);
    EXPECT_LT(right.GetElement(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(left.GetElement(1, 2), -right.GetElement(1, 2));
}

TEST(SunMoonLayout, FixedOrientationTurnsTheUpperCorner)
{
    const Welkara::Matrix4 m = SunMoonLayout::FixedMoonBillboardMatrix(90.0);
    EXPECT_NEAR(m.GetElement(0, 1), -1.0, 1e-8);
    EXPECT_NEAR(m.GetElement(1, 0), 1.0, 1e-8);
    EXPECT_DOUBLE_EQ(m.GetElement(2, 2), 1.0);
}

// Share of the disc that is lit (brighter than the earthshine), and on which side.
struct PhaseImage {
    double litFraction = 0.0;
    double litSideX = 0.0;  // mean x of the lit pixels, in [-1, 1]
};

PhaseImage ReadPhase(const std::string& name)
{
    Welkara::TGALoader image;
    PhaseImage result;
    EXPECT_TRUE(image.Load(name.c_str())) << name;
    if (!image.GetPixels()) return result;
    const int bytes = image.GetBitsPerPixel() / 8, w = image.GetWidth(), h = image.GetHeight();
    int disc = 0, lit = 0;
    double sumX = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = image.GetPixels() + (y * w + x) * bytes;
            if (p[3] < 128) continue;
            ++disc;
            if (p[0] > 40) {
                ++lit;
                sumX += (x + 0.5) / w * 2.0 - 1.0;
            }
        }
    result.litFraction = disc ? static_cast<double>(lit) / disc : 0.0;
    result.litSideX = lit ? sumX / lit : 0.0;
    return result;
}

TEST(MoonPhaseImages, LitFractionFollowsThePhase)
{
    Welkara::ResourceLoader loader;
    loader.SetResourceDirPath(HALVANE_RESOURCE_DIR "/sky");
    Welkara::SetProcessResourceLoader(&loader);
    for (int n = 1; n <= 30; ++n) {
        const PhaseImage phase = ReadPhase("moonday" + std::to_string(n) + "-rgba.tga");
        const double age = (n - 0.5) / 30.0 * 2.0 * M_PI;
        // Seen face-on, the lit share of the disc is (1 - cos age) / 2.
        EXPECT_NEAR(phase.litFraction, (1.0 - std::cos(age)) / 2.0, 0.06) << "moonday" << n;
        if (n < 13) {
            EXPECT_GT(phase.litSideX, 0.1) << "waxing moonday" << n << " lit from +x";
        } else if (n > 18) {
            EXPECT_LT(phase.litSideX, -0.1) << "waning moonday" << n << " lit from -x";
        }
    }
    Welkara::SetProcessResourceLoader(nullptr);
}

} // namespace
