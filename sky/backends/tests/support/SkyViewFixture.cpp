#include "SkyViewFixture.h"

#include <Welkara/Camera.h>
#include <Welkara/Configuration.h>
#include <Welkara/Glare.h>
#include <Welkara/MathFunctions.h>
#include <Welkara/RadiansToDegrees.h>
#include <Welkara/Renderer.h>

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
    sky_ = dynamic_cast<Welkara::AnalyticSky*>(stream_->GetSky());
    ASSERT_NE(sky_, nullptr);
}

void SkyViewFixture::TearDown()
{
    atmosphere_.reset();
}

void SkyViewFixture::SetTimeAndPlace(const Welkara::LocalTime& time, const Welkara::Location& location)
{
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
    sky_->sunGlare = sky_->moonGlare = nullptr;
}

GreyFrame SkyViewFixture::DrawToward(const Welkara::Vector3& target, const Welkara::Vector3& up,
                                     double fieldOfViewDegrees, const Welkara::SkyDrawingParameters& parameters)
{
    Welkara::Camera camera(true);
    const double fov = Welkara::DegreesToRadians(fieldOfViewDegrees);
    camera.SetPerspective(1.0, 10000.0, fov, fov, 0.0f, 1.0f, false);
    camera.LookAt(Welkara::Vector3(0, 0, 0), target, up);
    Welkara::Renderer* renderer = stream_->GetRenderer();
    renderer->SetViewport(0, 0, size_, size_);
    renderer->SetProjectionMatrix(camera.GetProjection());
    const float black[4] = {0, 0, 0, 1};
    renderer->ClearScreen(black);
    EXPECT_TRUE(sky_->Draw(parameters, nullptr, 0, &camera));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return GreyFrame::Read(gl_);
}

double ElevationDegrees(const Welkara::Vector3& direction)
{
    Welkara::Vector3 d = direction;
    d.Normalize();
    return Welkara::RadiansToDegrees(std::asin(std::clamp(d.y, -1.0, 1.0)));
}

} // namespace BackendTest
