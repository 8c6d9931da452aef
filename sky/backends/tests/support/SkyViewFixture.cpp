/*
 * Renders the analytic sky directly through its stream's renderer, without the façade's own frame
 * passes. SetUp leaves stream_ and sky_ pointing into the first façade; UseSkyWithoutPrograms
 * redirects both to a second one, and the later calls follow them. A test sets the time and place,
 * may alter the sun or moon and relight, then draws and reads a grey frame. ViewToward and ToFrame
 * share the camera, so expected positions can be worked out for the picture drawn.
 */
#include "SkyViewFixture.h"

#include "PngDump.h"
#include "model/Glare.h"
#include "model/RadiansToDegrees.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Vector4.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace BackendTest {

void SkyViewFixture::SetUp()
{
    const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), size_);
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    Welkara::Configuration::Clear();
    atmosphere_.reset(new Welkara::Atmosphere());
    ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
              Welkara::Atmosphere::kOk);
    stream_ = atmosphere_->GetDefaultStream();
    ASSERT_NE(stream_, nullptr);
    // The tests reach into members of this particular sky model, so any other kind of sky fails
    // the setup here.
    sky_ = dynamic_cast<Welkara::AnalyticSky*>(stream_->GetSky());
    ASSERT_NE(sky_, nullptr);
}

void SkyViewFixture::TearDown()
{
    // The second façade was built on top of the first one's configuration, so it goes first.
    atmosphereWithoutPrograms_.reset();
    atmosphere_.reset();
}

void SkyViewFixture::UseSkyWithoutPrograms()
{
    // The first façade holds the configuration, so the second's
    // initialisation keeps it, with the key added.
    Welkara::Configuration::Set("disable-shaders", "yes");
    atmosphereWithoutPrograms_.reset(new Welkara::Atmosphere());
    ASSERT_EQ(atmosphereWithoutPrograms_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true,
                                                     nullptr),
              Welkara::Atmosphere::kOk);
    // The configuration is shared, so the key is put back once the second façade is up and does
    // not reach later initialisations.
    Welkara::Configuration::Set("disable-shaders", "no");
    stream_ = atmosphereWithoutPrograms_->GetDefaultStream();
    ASSERT_NE(stream_, nullptr);
    sky_ = dynamic_cast<Welkara::AnalyticSky*>(stream_->GetSky());
    ASSERT_NE(sky_, nullptr);
}

void SkyViewFixture::SetTimeAndPlace(const Welkara::LocalTime& time, const Welkara::Location& location)
{
    // The ephemeris must be current before Relight, which computes the light from it.
    sky_->GetEphemeris()->Update(time, location, true);
    Relight();
}

void SkyViewFixture::Relight()
{
    sky_->Update(100.0);
}

void SkyViewFixture::RemoveGlowsAndGlares()
{
    sky_->enableSunGlow = sky_->enableMoonGlow = false;
    delete sky_->sunGlare;
    delete sky_->moonGlare;
    // Clearing the pointers keeps the sky from using the deleted glares and makes a second call
    // harmless, as deleting null does nothing.
    sky_->sunGlare = sky_->moonGlare = nullptr;
}

Welkara::Camera SkyViewFixture::ViewToward(const Welkara::Vector3& target, const Welkara::Vector3& up,
                                           double fieldOfViewDegrees)
{
    Welkara::Camera camera(true);
    const double fov = Welkara::DegreesToRadians(fieldOfViewDegrees);
    camera.SetPerspective(1.0, 10000.0, fov, fov, 0.0f, 1.0f, false);
    // The eye sits at the origin, so the target serves as a direction.
    camera.LookAt(Welkara::Vector3(0, 0, 0), target, up);
    return camera;
}

bool SkyViewFixture::ToFrame(const Welkara::Camera& camera, const Welkara::Vector3& direction, double* x,
                             double* y) const
{
    // The direction is taken as a point. As the eye is at the origin, its length scales x, y and w
    // alike and cancels in the division, so it need not be normalised.
    const Welkara::Vector4 clip = (camera.GetProjection() * camera.GetModelview())
                                      .MultiplyVector4(Welkara::Vector4(direction.x, direction.y, direction.z, 1.0));
    if (clip.w <= 0.0) return false;
    *x = (clip.x / clip.w + 1.0) * 0.5 * size_;
    *y = (clip.y / clip.w + 1.0) * 0.5 * size_;
    return true;
}

GreyFrame SkyViewFixture::DrawToward(const Welkara::Vector3& target, const Welkara::Vector3& up,
                                     double fieldOfViewDegrees, const Welkara::SkyDrawingParameters& parameters)
{
    Welkara::Camera camera = ViewToward(target, up, fieldOfViewDegrees);
    Welkara::Renderer* renderer = stream_->GetRenderer();
    // No façade pass prepares the renderer here, so the viewport and projection are set by hand
    // before the sky draws.
    renderer->SetViewport(0, 0, size_, size_);
    renderer->SetProjectionMatrix(camera.GetProjection());
    const float black[4] = {0, 0, 0, 1};
    renderer->ClearScreen(black);
    EXPECT_TRUE(sky_->Draw(parameters, nullptr, 0, &camera));
    // Catches a GL error raised by the drawing even if Draw reported success.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return GreyFrame::Read(gl_);
}

void SkyViewFixture::SavePicture(const std::string& name) const
{
    DumpPng(name + "-" + GetParam().fileName, gl_.Width(), gl_.Height(),
            gl_.ReadPixels(0, 0, gl_.Width(), gl_.Height()));
}

double ElevationDegrees(const Welkara::Vector3& direction)
{
    Welkara::Vector3 d = direction;
    d.Normalize();
    // Rounding can leave y a hair beyond 1 after normalising, and asin would then give NaN. The
    // direction (0, 1, 1) gives 45 degrees.
    return Welkara::RadiansToDegrees(std::asin(std::clamp(d.y, -1.0, 1.0)));
}

} // namespace BackendTest
