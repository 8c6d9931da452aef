// The sun's glare on the real OpenGL back-ends in a headless context, drawn
// over a black frame without the sky box or the sun's glow: brightest at the
// sun, falling off steadily outward, and gone before the border of its
// square billboard, so that no edge of the square shows in the sky.
#include "support/SkyViewFixture.h"

#include <Welkara/MathFunctions.h>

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

INSTANTIATE_TEST_SUITE_P(Modules, GlareOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
