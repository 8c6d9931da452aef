// The sun and moon billboards of the sky model on the real OpenGL back-ends in
// a headless context, read back from the framebuffer: at noon a bright disc
// sits where the sun direction projects, and a first-quarter moon at night
// shows its lit half on the side of the sun.
#include "support/BackendFixture.h"

#include <Welkara/AnalyticSky.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/Configuration.h>
#include <Welkara/Ephemeris.h>
#include <Welkara/Glare.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/MathFunctions.h>
#include <Welkara/Renderer.h>
#include <Welkara/SkyDrawingParameters.h>
#include <Welkara/SkyObjectFactories.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <memory>

namespace BackendTest {
namespace {

using Welkara::Vector3;

double Brightness(std::uint32_t pixel)
{
    return ((pixel >> 24 & 0xFF) + (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF)) / (3.0 * 255.0);
}

class SunMoonOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        if (!gl_.Create(GetParam().profile, 3, 2)) GTEST_SKIP() << "no headless OpenGL context: " << gl_.Error();
        if (!gl_.CreateFramebuffer(kSize, kSize)) GTEST_SKIP() << "no framebuffer object: " << gl_.Error();
        Welkara::Configuration::Clear();
        Welkara::AnalyticSky::Register();
        atmosphere_.reset(new Welkara::Atmosphere());
        ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
                  Welkara::Atmosphere::kOk);
        stream_ = atmosphere_->GetDefaultStream();
        sky_ = dynamic_cast<Welkara::AnalyticSky*>(stream_->GetSky());
        ASSERT_NE(sky_, nullptr);
        ASSERT_NE(sky_->sunBillboard, nullptr) << "sun texture";
        ASSERT_NE(sky_->moonBillboards[7], nullptr) << "moon texture";
        // The discs alone: glows and glares would fill these narrow views.
        sky_->enableSunGlow = sky_->enableMoonGlow = false;
        delete sky_->sunGlare;
        delete sky_->moonGlare;
        sky_->sunGlare = sky_->moonGlare = nullptr;
    }

    void TearDown() override
    {
        atmosphere_.reset();
        Welkara::GetSkyObjectFactories().createSky = nullptr;
    }

    // Draws the sky through a square view of the given width toward the target.
    void DrawToward(const Vector3& target, double fieldOfViewDegrees, bool sunAndMoon)
    {
        Welkara::Camera camera(true);
        const double fov = Welkara::DegreesToRadians(fieldOfViewDegrees);
        camera.SetPerspective(1.0, 10000.0, fov, fov, 0.0f, 1.0f, false);
        camera.LookAt(Vector3(0, 0, 0), target, Vector3(0, 1, 0));
        Welkara::Renderer* renderer = stream_->GetRenderer();
        renderer->SetViewport(0, 0, kSize, kSize);
        renderer->SetProjectionMatrix(camera.GetProjection());
        const float black[4] = {0, 0, 0, 1};
        renderer->ClearScreen(black);
        Welkara::SkyDrawingParameters parameters;
        parameters.drawSunAndMoon = sunAndMoon;
        EXPECT_TRUE(sky_->Draw(parameters, nullptr, 0, &camera));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    Welkara::ThreadCameraStreamData* stream_ = nullptr;
    Welkara::AnalyticSky* sky_ = nullptr;
};

TEST_P(SunMoonOnBackends, NoonSunIsABrightDiscWhereItsDirectionProjects)
{
    Welkara::LocalTime noon;
    noon.SetHour(12);
    sky_->GetEphemeris()->Update(noon, Welkara::Location(), true);
    sky_->Update(100.0);
    Vector3 sun = sky_->GetEphemeris()->sunHorizon;
    sun.Normalize();

    // A 4-degree view: the 0.53-degree disc covers about 8 pixels.
    DrawToward(sun, 4.0, false);
    const double skyOnly = Brightness(gl_.PixelAt(kSize / 2, kSize / 2));
    DrawToward(sun, 4.0, true);
    const double centre = Brightness(gl_.PixelAt(kSize / 2, kSize / 2));
    EXPECT_GT(centre, 0.9) << "the disc is near white";
    EXPECT_GT(centre, skyOnly + 0.05);
    // Two degrees aside only the sky remains.
    const double aside = Brightness(gl_.PixelAt(kSize / 2, 2));
    EXPECT_LT(aside, centre - 0.05);
}

TEST_P(SunMoonOnBackends, FirstQuarterMoonIsLitOnTheSunsSide)
{
    Welkara::LocalTime midnight;
    midnight.SetHour(0);
    Welkara::Ephemeris* ephemeris = sky_->GetEphemeris();
    ephemeris->Update(midnight, Welkara::Location(), true);
    // The sun well below the eastern horizon, the moon up in the north, half lit.
    ephemeris->sunHorizon = Vector3(1.0, -0.7, 0.0);
    ephemeris->moonHorizon = Vector3(0.0, 0.5, -1.0);
    ephemeris->moonAge = Welkara::Pi() / 2 + 0.1;
    sky_->Update(100.0);

    // A 2-degree view: the moon covers about 17 pixels; east is to the right.
    Vector3 moon = ephemeris->moonHorizon;
    moon.Normalize();
    // Each half's light above the sky behind it.
    double left = 0.0, right = 0.0;
    for (const bool withMoon : {false, true}) {
        DrawToward(moon, 2.0, withMoon);
        const double sign = withMoon ? 1.0 : -1.0;
        for (int y = kSize / 2 - 6; y <= kSize / 2 + 6; ++y)
            for (int x = 1; x <= 6; ++x) {
                right += sign * Brightness(gl_.PixelAt(kSize / 2 + x, y));
                left += sign * Brightness(gl_.PixelAt(kSize / 2 - x, y));
            }
    }
    EXPECT_GT(right, 10.0) << "the lit half shows";
    EXPECT_GT(right, 3.0 * left) << "left " << left << ", right " << right;
}

INSTANTIATE_TEST_SUITE_P(Modules, SunMoonOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
