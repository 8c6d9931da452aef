// The sun's glare on the real OpenGL back-ends in a headless context, drawn
// over a black frame without the sky box or the sun's glow: brightest at the
// sun, falling off steadily outward, and gone before the border of its
// square billboard, so that no edge of the square shows in the sky; no
// glare for a sun under the horizon nor for a thin crescent moon at dawn.
#include "support/SkyViewFixture.h"

#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/MathFunctions.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

constexpr int kSize = 128;
// The view, and the glare billboard's width ("max-glare-diameter" of the
// shipped configuration), in degrees.
constexpr double kView = 30.0;
constexpr double kGlare = 20.0;

class GlareOnBackends : public SkyViewFixture {
protected:
    GlareOnBackends() : SkyViewFixture(kSize) {}
};

TEST_P(GlareOnBackends, TheSunsGlareFadesOutBeforeTheBorderOfItsSquare)
{
    Welkara::LocalTime noon;
    noon.SetHour(12);
    SetTimeAndPlace(noon, Welkara::Location());
    ASSERT_NE(sky_->sunGlare, nullptr);
    sky_->enableSunGlow = false;
    Vector3 sun = GetEphemeris()->sunHorizon;
    sun.Normalize();

    Welkara::SkyDrawingParameters glareOnly;
    glareOnly.drawSkyBox = false;
    glareOnly.drawStars = false;
    const GreyFrame glare = DrawToward(sun, Vector3(0, 1, 0), kView, glareOnly);
    SavePicture("noon-sun-glare");

    // The view looks straight at the sun, so the billboard is square on to
    // it: a pixel's offset on the billboard, in half widths of the square,
    // is its offset on the view's image plane.
    const double toSquare = std::tan(Welkara::DegreesToRadians(kView / 2)) /
                            std::tan(Welkara::DegreesToRadians(kGlare / 2));
    std::vector<double> rings(10, 0.0), ringCounts(10, 0.0);
    double border = 0.0, beyond = 0.0;
    int borderCount = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double u = ((x + 0.5) * 2.0 / kSize - 1.0) * toSquare;
            const double v = ((y + 0.5) * 2.0 / kSize - 1.0) * toSquare;
            const double square = std::max(std::fabs(u), std::fabs(v));
            const double light = glare.At(x, y);
            if (square > 1.03) {
                beyond = std::max(beyond, light);
            } else if (square > 0.92 && square < 0.98) {
                border += light;
                ++borderCount;
            }
            // Rings a tenth of the half width apart, measured round the sun.
            const int ring = static_cast<int>(std::sqrt(u * u + v * v) * 10.0);
            if (ring < 10) {
                rings[ring] += light;
                ringCounts[ring] += 1.0;
            }
        }
    }
    ASSERT_GT(borderCount, 400);
    EXPECT_LT(border / borderCount, 0.5 / 255.0) << "the glare reaches the edge of its square";
    EXPECT_LT(beyond, 1.0 / 255.0) << "nothing is drawn beyond the square";

    // From the disc outward the light only falls: no ring or edge brighter
    // than the ring inside it.
    for (int ring = 0; ring < 10; ++ring) rings[ring] /= ringCounts[ring];
    EXPECT_GT(rings[1], 20.0 / 255.0) << "the glare shows";
    for (int ring = 2; ring < 10; ++ring)
        EXPECT_LE(rings[ring], rings[ring - 1] + 0.5 / 255.0) << "ring " << ring;
}

TEST_P(GlareOnBackends, NoGlareShowsForABodyWhoseLightIsFaint)
{
    // The default place (30 N, 122 W) on 2006-08-22, the tour's dawn. At
    // 6:00 the sun stands 9 degrees under the horizon and sends no direct
    // light, and a crescent moon a day before new, a twentieth lit, stands
    // 5 degrees up in the same quarter of the sky: an eye adapted to the dark
    // sees the thin crescent, but the glare of neither. At 7:05 the sun
    // stands 5 degrees up, glaring.
    const struct {
        int hour, minute;
        bool glare;
    } cases[] = {{6, 0, false}, {6, 30, false}, {7, 5, true}};
    for (const auto& c : cases) {
        Welkara::LocalTime time;
        time.SetYear(2006);
        time.SetHour(c.hour);
        time.SetMinute(c.minute);
        SetTimeAndPlace(time, Welkara::Location());
        Vector3 sun = GetEphemeris()->sunHorizon;
        sun.Normalize();
        // The glares alone: no glows, and the discs drawn black.
        sky_->enableSunGlow = sky_->enableMoonGlow = false;
        sky_->sunBillboard->SetColor(Welkara::Color(0.0f, 0.0f, 0.0f, 1.0f));
        for (Welkara::Billboard* moon : sky_->moonBillboards) moon->SetColor(Welkara::Color(0.0f, 0.0f, 0.0f, 0.0f));
        Welkara::SkyDrawingParameters glareOnly;
        glareOnly.drawSkyBox = false;
        glareOnly.drawStars = false;
        const GreyFrame frame = DrawToward(sun, Vector3(0, 1, 0), 2.0 * kView, glareOnly);
        SavePicture("glare-" + std::to_string(c.hour) + "-" + std::to_string(c.minute));
        double brightest = 0.0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) brightest = std::max(brightest, frame.At(x, y));
        if (c.glare)
            EXPECT_GT(brightest, 0.5) << c.hour << ":" << c.minute;
        else
            EXPECT_LT(brightest, 2.0 / 255.0) << c.hour << ":" << c.minute;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, GlareOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
