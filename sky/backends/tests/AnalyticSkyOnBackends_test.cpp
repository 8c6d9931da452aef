// The sky model's own sky pass on the real OpenGL back-ends in a headless
// context: a noon sky drawn through AnalyticSky::Draw into the test's
// framebuffer is bluer overhead than just above the horizon, with the sky
// program and with per-vertex colours.
#include "model/AnalyticSky.h"
#include "support/BackendFixture.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/SkyDrawingParameters.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <memory>

namespace BackendTest {
namespace {

using Welkara::Vector3;

struct Rgb {
    double r, g, b;
    double Blueness() const { return b / (r + 1e-3); }
};

class AnalyticSkyOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        loader_.SetResourceDirPath(HALVANE_RESOURCE_DIR "/sky");
        Welkara::SetProcessResourceLoader(&loader_);
        Welkara::Configuration::Clear();
        Welkara::Configuration::Set("sky-box-size", "1000");
        Welkara::Configuration::Set("sky-box-resolution", "16");
        Welkara::Configuration::Set("default-turbidity", "2.5");
        Welkara::Configuration::Set("sun-width-degrees", "0.5");
        Welkara::Configuration::Set("moon-width-degrees", "0.5");
        Welkara::Configuration::Set("max-skylight-luminance", "10");
        Welkara::Configuration::Set("starlight-scale", "1");
        Welkara::Configuration::Set("sky-simple-shader", "false");
    }

    void TearDown() override
    {
        sky_.reset();
        stream_.reset();
        Welkara::Configuration::Clear();
        Welkara::SetProcessResourceLoader(nullptr);
    }

    // A sky over the library's default place at local noon, 2011-08-22.
    void MakeNoonSky()
    {
        stream_.reset(new Welkara::ThreadCameraStreamData(true, 1.0, false));
        ASSERT_EQ(stream_->InitRenderer(GetParam().rendererType, true, nullptr, false), 0);
        sky_.reset(new Welkara::AnalyticSky(nullptr, stream_.get()));
        Welkara::LocalTime noon;
        noon.SetHour(12);
        sky_->GetEphemeris()->Update(noon, Welkara::Location(), true);
        sky_->Update(100.0);
    }

    // Draws the sky seen toward the target with a 90-degree view and reads
    // the pixel rowsUp rows above the centre.
    Rgb DrawToward(const Vector3& target, const Vector3& up, int rowsUp)
    {
        Welkara::Camera camera(true);
        camera.SetPerspective(1.0, 10000.0, 1.5707963, 1.5707963, 0.0f, 1.0f, false);
        camera.LookAt(Vector3(0, 0, 0), target, up);
        // The sky pass finds the camera's projection in place, as the façade leaves it.
        stream_->GetRenderer()->SetProjectionMatrix(camera.GetProjection());
        const float black[4] = {0, 0, 0, 1};
        stream_->GetRenderer()->ClearScreen(black);
        EXPECT_TRUE(sky_->Draw(Welkara::SkyDrawingParameters(), nullptr, 0, &camera));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::uint32_t pixel = gl_.PixelAt(kSize / 2, kSize / 2 + rowsUp);
        return {(pixel >> 24 & 0xFF) / 255.0, (pixel >> 16 & 0xFF) / 255.0, (pixel >> 8 & 0xFF) / 255.0};
    }

    void ExpectBluerOverhead()
    {
        const Rgb zenith = DrawToward(Vector3(0, 1, 0), Vector3(0, 0, -1), 0);
        // About five degrees above the northern horizon, away from the sun.
        const Rgb horizon = DrawToward(Vector3(0, 0, -1), Vector3(0, 1, 0), 4);
        EXPECT_GT(zenith.b, zenith.r);
        EXPECT_GT(zenith.b, 0.3);
        EXPECT_GT(horizon.r + horizon.g + horizon.b, 0.3) << "the horizon is lit too";
        EXPECT_GT(zenith.Blueness(), horizon.Blueness())
            << "zenith " << zenith.r << " " << zenith.g << " " << zenith.b << ", horizon " << horizon.r << " "
            << horizon.g << " " << horizon.b;
    }

    Platform::GLContextEGL gl_;
    Welkara::ResourceLoader loader_;
    std::unique_ptr<Welkara::ThreadCameraStreamData> stream_;
    std::unique_ptr<Welkara::AnalyticSky> sky_;
};

TEST_P(AnalyticSkyOnBackends, NoonSkyBoxIsBluerOverheadThanAtTheHorizon)
{
    MakeNoonSky();
    ExpectBluerOverhead();
}

TEST_P(AnalyticSkyOnBackends, WithoutShadersTheVertexColoursShowTheSameSky)
{
    Welkara::Configuration::Set("disable-shaders", "true");
    MakeNoonSky();
    ExpectBluerOverhead();
}

INSTANTIATE_TEST_SUITE_P(Modules, AnalyticSkyOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
