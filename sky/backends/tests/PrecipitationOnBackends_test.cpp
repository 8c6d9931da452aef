// Rain, snow and sleet drawn by the sky façade on the real OpenGL back-ends,
// headless: what a person standing in them sees, looking north over flat
// ground at noon.
#include "support/FacadeView.h"

#include "clouds/precipitation/PrecipitationShaders.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

// The pixels where two frames differ, and the mean length of their vertical
// and horizontal runs: streaks run down, flakes are round.
struct Marks {
    Marks(const RgbFrame& with, const RgbFrame& without) : width(with.Width()), height(with.Height())
    {
        mask.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double d = 0.0;
                for (int c = 0; c < 3; ++c) d += std::fabs(with.At(x, y, c) - without.At(x, y, c));
                mask[static_cast<std::size_t>(y) * width + x] = d > 0.06;
            }
    }
    bool At(int x, int y) const { return mask[static_cast<std::size_t>(y) * width + x]; }
    int Count() const
    {
        int n = 0;
        for (bool m : mask) n += m;
        return n;
    }
    double MeanRun(bool vertical) const
    {
        int runs = 0, length = 0;
        const int outer = vertical ? width : height, inner = vertical ? height : width;
        for (int a = 0; a < outer; ++a) {
            bool in = false;
            for (int b = 0; b < inner; ++b) {
                const bool m = vertical ? At(a, b) : At(b, a);
                if (m) {
                    ++length;
                    if (!in) ++runs;
                }
                in = m;
            }
        }
        return runs ? static_cast<double>(length) / runs : 0.0;
    }

    int width, height;
    std::vector<bool> mask;
};

class PrecipitationOnBackends : public FacadeView {
protected:
    PrecipitationOnBackends() : FacadeView(256) {}

    void Fall(int type, double rate)
    {
        atmosphere_->GetConditions()->SetPrecipitation(type, rate, -1.0, -1.0, false, nullptr);
    }
    // A few frames for the particles to settle into their motion.
    RgbFrame Settle()
    {
        for (int i = 0; i < 11; ++i) Draw(kEye, kAhead, 60.0);
        return Draw(kEye, kAhead, 60.0);
    }

    const Vector3 kEye{0, 2, 0};
    const Vector3 kAhead{0, 2, -100};
};

TEST_P(PrecipitationOnBackends, HeavyRainDrawsMovingStreaksAndShortensTheView)
{
    atmosphere_->SetConfigOption("enable-precipitation-visibility-effects", "yes");
    const RgbFrame dry = Draw(kEye, kAhead, 60.0);
    float density = -1.0f, r, g, b;
    atmosphere_->GetFogSettings(&density, &r, &g, &b);
    const float dryDensity = density;

    Fall(Welkara::PrecipitationType::Rain, 40.0);
    const RgbFrame rain = Settle();
    Save("heavy-rain");
    const RgbFrame next = Draw(kEye, kAhead, 60.0);
    EXPECT_NE(atmosphere_->GetDefaultStream()->GetPrecipitationShaders()->GetParticleShader(), nullptr)
        << "drawn with the particle program, not the fixed-function stand-in";
    const Marks streaks(rain, dry);
    EXPECT_GT(streaks.Count(), 256 * 256 / 200);
    EXPECT_GT(streaks.MeanRun(true), 1.5 * streaks.MeanRun(false)) << "streaks run down the view";
    EXPECT_GT(ChangedPixels(rain, next, 0.06), streaks.Count() / 4) << "they fall on between frames";

    // 30 mm/h at the most: 11.6 x 30^-0.63 km of visibility, an extinction
    // of 3.91 / 1361 m / 1.3 that the façade hands on as fog.
    atmosphere_->GetFogSettings(&density, &r, &g, &b);
    EXPECT_NEAR(density, 0.00221, 0.00001);
    EXPECT_LT(dryDensity, density / 10);

    // Switched off, nothing falls, and from the next frame on the view is clear.
    Fall(Welkara::PrecipitationType::None, 0.0);
    Draw(kEye, kAhead, 60.0);
    EXPECT_EQ(Marks(Draw(kEye, kAhead, 60.0), dry).Count(), 0);
}

TEST_P(PrecipitationOnBackends, SnowDrawsRoundFlakes)
{
    const RgbFrame dry = Draw(kEye, kAhead, 60.0);
    Fall(Welkara::PrecipitationType::DrySnow, 3.0);
    const RgbFrame snow = Settle();
    Save("snow");
    const Marks flakes(snow, dry);
    EXPECT_GT(flakes.Count(), 256 * 256 / 200);
    EXPECT_LT(flakes.MeanRun(true), 1.5 * flakes.MeanRun(false)) << "flakes, not streaks";
}

TEST_P(PrecipitationOnBackends, SleetDrawsPellets)
{
    const RgbFrame dry = Draw(kEye, kAhead, 60.0);
    Fall(Welkara::PrecipitationType::Sleet, 20.0);
    const RgbFrame sleet = Settle();
    Save("sleet");
    const Marks pellets(sleet, dry);
    EXPECT_GT(pellets.Count(), 256 * 256 / 200);
    EXPECT_LT(pellets.MeanRun(true), 2.0 * pellets.MeanRun(false));
}

INSTANTIATE_TEST_SUITE_P(Modules, PrecipitationOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
