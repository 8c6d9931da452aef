/*
 * Drives a whole façade frame by frame on a stepped clock and compares the pictures that come out.
 * SetUp starts the context first, then the façade that renders in it, and fixes the time so that
 * runs are repeatable. Draw keeps the view-projection matrix it used, which ToFrame later applies
 * to find world points in that frame, so ToFrame means nothing before the first Draw. The free
 * functions at the end measure how far two frames differ.
 */
#include "FacadeView.h"

#include "FacadeCamera.h"
#include "PngDump.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/LocalTime.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector4.h>

#include <cmath>

namespace BackendTest {

void FacadeView::SetUp()
{
    const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), size_);
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    // The configuration is shared through static calls, so keys set by an earlier test are dropped
    // before the façade initialises.
    Welkara::Configuration::Clear();
    atmosphere_.reset(new Welkara::Atmosphere());
    ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
              Welkara::Atmosphere::kOk);
    Welkara::AtmosphericConditions* conditions = atmosphere_->GetConditions();
    // The stepped timer goes in before SetTime, which takes its time base from whichever timer is
    // current.
    conditions->SetMillisecondTimer(&timer_);
    Welkara::LocalTime noon;
    noon.SetYear(2011);
    noon.SetMonth(8);
    noon.SetDay(22);
    noon.SetHour(12);
    noon.SetMinute(0);
    noon.SetSeconds(0.0);
    conditions->SetTime(noon);
    atmosphere_->SetViewport(0, 0, size_, size_);
}

void FacadeView::TearDown()
{
    // The conditions hold only a pointer to the fixture's timer, so they go back to their own
    // before the fixture dies. There is no façade here if SetUp skipped.
    if (atmosphere_) atmosphere_->GetConditions()->SetMillisecondTimer(nullptr);
    atmosphere_.reset();
}

RgbFrame FacadeView::Draw(const Welkara::Vector3& eye, const Welkara::Vector3& target, double fieldOfViewDegrees,
                          unsigned stepMs)
{
    Welkara::Camera camera(true);
    const double fov = Welkara::DegreesToRadians(fieldOfViewDegrees);
    camera.SetPerspective(1.0, 100000.0, fov, fov, 0.0f, 1.0f, false);
    camera.LookAt(eye, target, Welkara::Vector3(0, 1, 0));
    viewProjection_ = camera.GetProjection() * camera.GetModelview();
    // The clock moves before the passes, so this frame already shows the step.
    timer_.now += stepMs;
    SetFacadeCamera(*atmosphere_, camera);
    // No sky box will paint over the previous frame, so it has to be cleared here.
    if (!skyBox_) {
        const float black[4] = {0, 0, 0, 1};
        atmosphere_->GetDefaultStream()->GetRenderer()->ClearScreen(black);
    }
    EXPECT_TRUE(atmosphere_->DrawSky(skyBox_, false, 0, !skyBox_, true, true, nullptr, 0, 0, nullptr));
    if (hostScene_) hostScene_();
    EXPECT_TRUE(atmosphere_->DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return RgbFrame(gl_);
}

void FacadeView::Save(const std::string& name) const
{
    // As shown on a screen: the frame's alpha, which blending leaves below 1
    // under translucent objects, is no part of the picture.
    std::vector<std::uint8_t> rgba = gl_.ReadPixels(0, 0, size_, size_);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    DumpPng(name + (GetParam().rendererType == 0 ? "-OpenGL" : "-OpenGL32"), size_, size_, rgba);
}

bool FacadeView::ToFrame(const Welkara::Vector3& world, double* x, double* y) const
{
    const Welkara::Vector4 clip = viewProjection_.MultiplyVector4(Welkara::Vector4(world, 1.0));
    // Points with w at or below zero are not in front of the eye, and dividing by w would mirror
    // them into view. Otherwise -1..1 maps to 0..size_: an x / w of 0.5 in a frame 256 wide gives
    // 192.
    if (clip.w <= 0.0) return false;
    *x = (clip.x / clip.w * 0.5 + 0.5) * size_;
    *y = (clip.y / clip.w * 0.5 + 0.5) * size_;
    return true;
}

double MeanDifference(const RgbFrame& a, const RgbFrame& b)
{
    double sum = 0.0;
    // The loops run over the size of a, so b must have the same size.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int c = 0; c < 3; ++c) sum += std::fabs(a.At(x, y, c) - b.At(x, y, c));
    return sum / (3.0 * a.Width() * a.Height());
}

int ChangedPixels(const RgbFrame& a, const RgbFrame& b, double threshold)
{
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            double d = 0.0;
            for (int c = 0; c < 3; ++c) d += std::fabs(a.At(x, y, c) - b.At(x, y, c));
            // The comparison adds 0 or 1. Differences of 0.1 in each channel sum to 0.3, so such a
            // pixel counts at a threshold of 0.25 though no single channel exceeds it.
            n += d > threshold;
        }
    return n;
}

} // namespace BackendTest
