// The moon's phase images on the real OpenGL back-ends in a headless context:
// seen through a narrow view at night, the lit share of the disc follows the
// moon's age as (1 - cos age) / 2, and the lit limb faces the sun, waxing
// and waning alike.
#include "model/RadiansToDegrees.h"
#include "support/SkyViewFixture.h"

#include <Welkara/Extension/MathFunctions.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace BackendTest {
namespace {

using Welkara::Vector3;

struct Phase {
    const char* name;
    double ageDegrees;
};

std::ostream& operator<<(std::ostream& out, const Phase& phase)
{
    return out << phase.name << " (" << phase.ageDegrees << " degrees)";
}

// Each age sits in the middle of one of the thirty phase images, so the
// expected share is that of the image drawn.
const Phase kPhases[] = {
    {"waxing crescent", 30.0}, {"first quarter", 90.0}, {"waxing gibbous", 138.0}, {"waning gibbous", 234.0},
    {"last quarter", 270.0},   {"waning crescent", 330.0},
};

constexpr double kFullAgeDegrees = 180.0;

// The sun stays this far below the horizon: night, the moon undimmed.
constexpr double kSunElevationDegrees = -21.0;

// Above the sky behind it, a pixel of the disc counts as lit (the moon's
// colour is blended by itself: a lit surface gives 0.4 to 0.9, the dark side
// with its earthshine under 0.01).
constexpr double kLitThreshold = 0.1;

Vector3 FromElevationAndAzimuth(double elevationDegrees, double azimuthFromSouthDegrees)
{
    // Stored horizon axes: x east, y up, z south; azimuth positive toward east.
    const double e = Welkara::DegreesToRadians(elevationDegrees);
    const double a = Welkara::DegreesToRadians(azimuthFromSouthDegrees);
    return Vector3(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e));
}

struct LitArea {
    int pixels = 0;
    double centroidX = 0.0, centroidY = 0.0;
};

class MoonPhasesOnBackends : public SkyViewFixture {
protected:
    // A 1-degree view: the 0.52-degree disc is about 66 pixels across.
    static constexpr double kFieldOfViewDegrees = 1.0;

    MoonPhasesOnBackends() : SkyViewFixture(128) {}

    void SetUp() override
    {
        SkyViewFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(sky_->moonBillboards[0], nullptr) << "moon textures";
        RemoveGlowsAndGlares();
        Welkara::LocalTime midnight;
        midnight.SetHour(0);
        SetTimeAndPlace(midnight, Welkara::Location());
    }

    // Puts the moon due south at the given age, with the sun below the horizon
    // as far from it as the age makes it (west of it while waxing, east while
    // waning), and returns the moon's direction.
    Vector3 PlaceMoon(double ageDegrees)
    {
        const double elongation = std::min(ageDegrees, 360.0 - ageDegrees);
        // High enough to be clear of the horizon, low enough for the sun to
        // be that far away and still below the horizon.
        const double moonElevation = std::min(-kSunElevationDegrees, elongation + kSunElevationDegrees - 5.0);
        const double hm = Welkara::DegreesToRadians(moonElevation);
        const double hs = Welkara::DegreesToRadians(kSunElevationDegrees);
        const double cosAzimuth = std::clamp((std::cos(Welkara::DegreesToRadians(elongation)) -
                                              std::sin(hm) * std::sin(hs)) /
                                                 (std::cos(hm) * std::cos(hs)),
                                             -1.0, 1.0);
        const double azimuth = Welkara::RadiansToDegrees(std::acos(cosAzimuth));
        Welkara::Ephemeris* ephemeris = GetEphemeris();
        ephemeris->moonHorizon = FromElevationAndAzimuth(moonElevation, 0.0);
        ephemeris->sunHorizon = FromElevationAndAzimuth(kSunElevationDegrees, ageDegrees < 180.0 ? -azimuth : azimuth);
        ephemeris->moonAge = Welkara::DegreesToRadians(ageDegrees);
        Relight();
        return ephemeris->moonHorizon;
    }

    // The pixels the moon lights above the sky drawn without it, looking at it.
    LitArea MeasureLitArea(const Vector3& moon)
    {
        Welkara::SkyDrawingParameters skyOnly, withMoon;
        skyOnly.drawSunAndMoon = false;
        skyOnly.drawStars = withMoon.drawStars = false;
        const GreyFrame sky = DrawToward(moon, Vector3(0, 1, 0), kFieldOfViewDegrees, skyOnly);
        const GreyFrame lit = DrawToward(moon, Vector3(0, 1, 0), kFieldOfViewDegrees, withMoon).Minus(sky);
        LitArea area;
        for (int y = 0; y < lit.Height(); ++y)
            for (int x = 0; x < lit.Width(); ++x)
                if (lit.At(x, y) > kLitThreshold) {
                    ++area.pixels;
                    area.centroidX += x;
                    area.centroidY += y;
                }
        if (area.pixels > 0) {
            area.centroidX /= area.pixels;
            area.centroidY /= area.pixels;
        }
        return area;
    }
};

TEST_P(MoonPhasesOnBackends, LitShareFollowsTheAgeWithTheLitLimbTowardTheSun)
{
    const LitArea full = MeasureLitArea(PlaceMoon(kFullAgeDegrees));
    const double discDiameter = sky_->moonWidthDegrees / kFieldOfViewDegrees * size_;
    const double discArea = Welkara::Pi() / 4.0 * discDiameter * discDiameter;
    ASSERT_GT(full.pixels, 0.85 * discArea) << "the full moon fills its disc";
    ASSERT_LT(full.pixels, 1.05 * discArea);
    EXPECT_NEAR(full.centroidX, (size_ - 1) / 2.0, 2.0) << "the moon is in the middle of the view";
    EXPECT_NEAR(full.centroidY, (size_ - 1) / 2.0, 2.0);

    for (const Phase& phase : kPhases) {
        SCOPED_TRACE(::testing::Message() << phase);
        const Vector3 moon = PlaceMoon(phase.ageDegrees);
        const Vector3 sun = GetEphemeris()->sunHorizon;
        const LitArea lit = MeasureLitArea(moon);

        const double share = static_cast<double>(lit.pixels) / full.pixels;
        const double expected = (1.0 - std::cos(Welkara::DegreesToRadians(phase.ageDegrees))) / 2.0;
        // The phase image's terminator is soft (brightness ramps up over
        // about 10 degrees of the sphere), so the threshold cuts a strip of
        // up to 0.03 of the disc off a quarter moon; the disc's rim pixels
        // add about 0.01.
        // A phase image off by one (12 degrees of age) misses a quarter by 0.1.
        EXPECT_NEAR(share, expected, 0.05) << lit.pixels << " of " << full.pixels << " pixels";

        // The sun's side on the screen: where the great circle from the moon
        // to the sun leaves the moon, in the camera's right and up axes.
        Vector3 forward = moon;
        forward.Normalize();
        Vector3 right = forward.Cross(Vector3(0, 1, 0));
        right.Normalize();
        const Vector3 up = right.Cross(forward);
        const Vector3 towardSun = sun - forward * sun.Dot(forward);
        const double sunAngle = std::atan2(towardSun.Dot(up), towardSun.Dot(right));
        const double litAngle = std::atan2(lit.centroidY - full.centroidY, lit.centroidX - full.centroidX);
        double difference = std::fabs(litAngle - sunAngle);
        difference = std::min(difference, Welkara::TwoPi() - difference);
        EXPECT_LT(Welkara::RadiansToDegrees(difference), 15.0)
            << "lit side at " << Welkara::RadiansToDegrees(litAngle) << " degrees, sun at "
            << Welkara::RadiansToDegrees(sunAngle);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, MoonPhasesOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
