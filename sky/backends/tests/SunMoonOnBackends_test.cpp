// The sun and moon billboards of the sky model on the real OpenGL back-ends in
// a headless context, read back from the framebuffer: at noon a bright disc
// sits where the sun direction projects, and a first-quarter moon at night
// shows its lit half on the side of the sun.
#include "support/SkyViewFixture.h"

#include <Welkara/Extension/MathFunctions.h>

namespace BackendTest {
namespace {

using Welkara::Vector3;

constexpr int kSize = 64;

class SunMoonOnBackends : public SkyViewFixture {
protected:
    SunMoonOnBackends() : SkyViewFixture(kSize) {}

    void SetUp() override
    {
        SkyViewFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(sky_->sunBillboard, nullptr) << "sun texture";
        ASSERT_NE(sky_->moonBillboards[7], nullptr) << "moon texture";
        // The discs alone: glows and glares would fill these narrow views.
        RemoveGlowsAndGlares();
    }

    GreyFrame Draw(const Vector3& target, double fieldOfViewDegrees, bool sunAndMoon)
    {
        Welkara::SkyDrawingParameters parameters;
        parameters.drawSunAndMoon = sunAndMoon;
        return DrawToward(target, Vector3(0, 1, 0), fieldOfViewDegrees, parameters);
    }
};

TEST_P(SunMoonOnBackends, NoonSunIsABrightDiscWhereItsDirectionProjects)
{
    Welkara::LocalTime noon;
    noon.SetHour(12);
    SetTimeAndPlace(noon, Welkara::Location());
    Vector3 sun = GetEphemeris()->sunHorizon;
    sun.Normalize();

    // A 4-degree view: the 0.53-degree disc covers about 8 pixels.
    const double skyOnly = Draw(sun, 4.0, false).At(kSize / 2, kSize / 2);
    const GreyFrame withSun = Draw(sun, 4.0, true);
    const double centre = withSun.At(kSize / 2, kSize / 2);
    EXPECT_GT(centre, 0.9) << "the disc is near white";
    EXPECT_GT(centre, skyOnly + 0.05);
    // Two degrees aside only the sky remains.
    EXPECT_LT(withSun.At(kSize / 2, 2), centre - 0.05);
}

TEST_P(SunMoonOnBackends, FirstQuarterMoonIsLitOnTheSunsSide)
{
    Welkara::LocalTime midnight;
    midnight.SetHour(0);
    Welkara::Ephemeris* ephemeris = GetEphemeris();
    ephemeris->Update(midnight, Welkara::Location(), true);
    // The sun well below the eastern horizon, the moon up in the north, half lit.
    ephemeris->sunHorizon = Vector3(1.0, -0.7, 0.0);
    ephemeris->moonHorizon = Vector3(0.0, 0.5, -1.0);
    ephemeris->moonAge = Welkara::Pi() / 2 + 0.1;
    Relight();

    // A 2-degree view: the moon covers about 17 pixels; east is to the right.
    Vector3 moon = ephemeris->moonHorizon;
    moon.Normalize();
    // Each half's light above the sky behind it.
    const GreyFrame moonLight = Draw(moon, 2.0, true).Minus(Draw(moon, 2.0, false));
    double left = 0.0, right = 0.0;
    for (int y = kSize / 2 - 6; y <= kSize / 2 + 6; ++y)
        for (int x = 1; x <= 6; ++x) {
            right += moonLight.At(kSize / 2 + x, y);
            left += moonLight.At(kSize / 2 - x, y);
        }
    EXPECT_GT(right, 10.0) << "the lit half shows";
    EXPECT_GT(right, 3.0 * left) << "left " << left << ", right " << right;
}

INSTANTIATE_TEST_SUITE_P(Modules, SunMoonOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
