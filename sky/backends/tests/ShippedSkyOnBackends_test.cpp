// The sky as the shipped configuration draws it, on the real OpenGL back-ends
// in a headless context: every sky model per pixel with its program, the
// colours drawn being the sky model's own at noon, at sunset and by
// moonlight (where the eye's night vision greys them); and the
// display gamma (the program's G and H keys) reaching the drawn sky, with
// the programs and without them.
#include "model/RadiansToDegrees.h"
#include "model/SkyShaders.h"
#include "support/RgbFrame.h"
#include "support/SkyViewFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

constexpr int kSize = 96;

class ShippedSkyOnBackends : public SkyViewFixture {
protected:
    ShippedSkyOnBackends() : SkyViewFixture(kSize) {}

    // 2011-08-22 at the library's default place (30 N, 122 W, UTC-8 with
    // daylight saving).
    static Welkara::LocalTime At(int hour, int minute)
    {
        Welkara::LocalTime time;
        time.SetHour(hour);
        time.SetMinute(minute);
        return time;
    }

    // The sky box alone.
    static Welkara::SkyDrawingParameters SkyBoxOnly()
    {
        Welkara::SkyDrawingParameters parameters;
        parameters.drawSunAndMoon = false;
        parameters.drawStars = false;
        return parameters;
    }
};

Vector3 Direction(double azimuthDegrees, double elevationDegrees)
{
    const double a = azimuthDegrees * 3.14159265 / 180.0, e = elevationDegrees * 3.14159265 / 180.0;
    // x east, y up, z south; azimuth from north through east.
    return Vector3(std::sin(a) * std::cos(e), std::sin(e), -std::cos(a) * std::cos(e));
}

TEST_P(ShippedSkyOnBackends, EverySkyModelIsDrawnPerPixelInTheModelsColours)
{
    ASSERT_FALSE(sky_->simpleShader) << "the shipped configuration asks for every sky program";
    const Welkara::SkyShaders* shaders = stream_->GetSkyShaders(0);
    ASSERT_NE(shaders, nullptr);

    const struct {
        const char* name;
        int hour, minute;
        bool towardMoon;  // the view turns toward the moon, else the sun
    } times[] = {{"noon", 12, 0, false}, {"sunset", 19, 40, false}, {"moonlit-night", 1, 0, true}};
    for (const int model : {Welkara::HosekWilkie, Welkara::Preetham}) {
        EXPECT_NE(shaders->GetShader(model, false), nullptr) << "model " << model;
        sky_->SetSkyModel(model);
        for (const auto& time : times) {
            SCOPED_TRACE(::testing::Message() << time.name << ", model " << model);
            SetTimeAndPlace(At(time.hour, time.minute), Welkara::Location());
            const Vector3 light = time.towardMoon ? GetEphemeris()->moonHorizon : GetEphemeris()->sunHorizon;
            const double azimuth = Welkara::RadiansToDegrees(std::atan2(light.x, -light.z));
            const Vector3 target = Direction(azimuth, 30.0);
            DrawToward(target, Vector3(0, 1, 0), 90.0, SkyBoxOnly());
            const RgbFrame frame(gl_);
            if (model == Welkara::HosekWilkie)
                SavePicture(std::string(time.name) + (time.towardMoon ? "-toward-the-moon" : "-toward-the-sun"));

            // The sky box's own directions, from the horizon up past the sun or moon.
            const Welkara::Camera camera = ViewToward(target, Vector3(0, 1, 0), 90.0);
            int compared = 0;
            for (double elevation = 2.0; elevation <= 70.0; elevation += 8.0) {
                for (double turn = -40.0; turn <= 40.0; turn += 10.0) {
                    const Vector3 d = Direction(azimuth + turn, elevation);
                    double x = 0, y = 0;
                    if (!ToFrame(camera, d, &x, &y) || x < 1 || y < 1 || x > kSize - 1 || y > kSize - 1) continue;
                    const Welkara::Color expected = sky_->SkyColorAt(d, 0.0);
                    const double want[3] = {expected.r, expected.g, expected.b};
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(frame.At(static_cast<int>(x), static_cast<int>(y), c), want[c], 0.03)
                            << "elevation " << elevation << ", turn " << turn << ", channel " << c;
                    ++compared;
                }
            }
            EXPECT_GE(compared, 40);
        }
    }
}

// The sky's lowest rows are the horizon colour the host fogs its distant
// sea and land to, so the two meet without a seam: both are the sky's colour
// a hundredth above the horizon, below which the model whitens toward its
// limit faster than the box's rows can follow.
TEST_P(ShippedSkyOnBackends, TheSkyMeetsTheHorizonInTheFogColour)
{
    const struct {
        const char* name;
        int hour, minute;
        double turn;  // from the sun's azimuth
    } views[] = {{"afternoon, away from the sun", 14, 0, 150.0}, {"afternoon, across", 14, 0, 90.0},
                 {"early morning, toward the sun", 8, 30, 20.0}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        SetTimeAndPlace(At(view.hour, view.minute), Welkara::Location());
        const Vector3 sun = GetEphemeris()->sunHorizon;
        const double azimuth = Welkara::RadiansToDegrees(std::atan2(sun.x, -sun.z)) + view.turn;
        // Four degrees across, the horizon a quarter of the way up.
        const Vector3 target = Direction(azimuth, 1.0);
        DrawToward(target, Vector3(0, 1, 0), 4.0, SkyBoxOnly());
        const RgbFrame frame(gl_);
        SavePicture(std::string("horizon-") + (view.hour < 12 ? "morning" : "afternoon"));
        Welkara::Camera camera = ViewToward(target, Vector3(0, 1, 0), 4.0);
        Welkara::Color fog;
        sky_->GetHorizonColor(&fog, 0.0f, &camera);
        const double want[3] = {fog.r, fog.g, fog.b};

        double x = 0, y = 0;
        ASSERT_TRUE(ToFrame(camera, Direction(azimuth, 0.0), &x, &y));
        // The lowest row whose centre lies above the horizon.
        const int horizon = static_cast<int>(std::floor(y + 0.5));
        const RgbColor lowest = frame.Mean(8, horizon, kSize - 8, horizon + 1);
        const double got[3] = {lowest.r, lowest.g, lowest.b};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 0.02) << "channel " << c;
        // Higher up the sky is the model's own again.
        const Vector3 above = Direction(azimuth, 2.0);
        ASSERT_TRUE(ToFrame(camera, above, &x, &y));
        const Welkara::Color model = sky_->SkyColorAt(above, 0.0);
        EXPECT_NEAR(frame.At(kSize / 2, static_cast<int>(y), 0), model.r, 0.03);
        EXPECT_NEAR(frame.At(kSize / 2, static_cast<int>(y), 2), model.b, 0.03);
    }
}

// The drawn sky before and after a change of display gamma from g to g2: a
// display value v = x^(1/g) of the same linear colour x becomes v^(g/g2).
// Looking north 30 degrees up, the upper two thirds of the frame, above
// about 8 degrees: below, the box's per-vertex colours blend the sky with
// the black under the horizon, where the rule cannot hold between vertices.
void ExpectGammaChange(const RgbFrame& before, const RgbFrame& after, double g, double g2, double tolerance)
{
    int compared = 0;
    for (int y = before.Height() / 3; y < before.Height(); y += 6) {
        for (int x = 2; x < before.Width(); x += 6) {
            for (int c = 0; c < 3; ++c) {
                const double v = before.At(x, y, c);
                if (v < 0.05 || v > 0.97) continue;
                EXPECT_NEAR(after.At(x, y, c), std::pow(v, g / g2), tolerance)
                    << "pixel " << x << ", " << y << " channel " << c << " was " << v;
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 150);
}

TEST_P(ShippedSkyOnBackends, GammaReachesTheDrawnSkyWithAndWithoutPrograms)
{
    for (const bool programs : {true, false}) {
        SCOPED_TRACE(programs ? "with the sky programs" : "without programs");
        if (!programs) UseSkyWithoutPrograms();
        SetTimeAndPlace(At(12, 0), Welkara::Location());
        const std::string suffix = programs ? "" : "-without-programs";
        const Vector3 north = Direction(0.0, 30.0);

        DrawToward(north, Vector3(0, 1, 0), 90.0, SkyBoxOnly());
        const RgbFrame before(gl_);
        SavePicture("noon-north" + suffix);

        // As the G key does, and a frame: the sky's update, then its draw.
        const double gamma = Facade().GetGamma();
        ASSERT_TRUE(Facade().SetGamma(gamma + 0.5));
        Relight();
        DrawToward(north, Vector3(0, 1, 0), 90.0, SkyBoxOnly());
        const RgbFrame brighter(gl_);
        SavePicture("noon-north-gamma-raised" + suffix);
        // Per-vertex colours are interpolated after the gamma: a little looser.
        const double tolerance = programs ? 0.012 : 0.02;
        ExpectGammaChange(before, brighter, gamma, gamma + 0.5, tolerance);

        // And as the H key does, below where it started.
        ASSERT_TRUE(Facade().SetGamma(gamma - 0.5));
        Relight();
        DrawToward(north, Vector3(0, 1, 0), 90.0, SkyBoxOnly());
        ExpectGammaChange(before, RgbFrame(gl_), gamma, gamma - 0.5, tolerance);
        ASSERT_TRUE(Facade().SetGamma(gamma));
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, ShippedSkyOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
