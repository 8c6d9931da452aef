// The sun's glare through the façade's passes on the real OpenGL back-ends in
// a headless context, with a host scene drawn between them as the demo draws
// its sea: the glare lies over what the host drew, so a sea edge below the
// sun does not cut it, and its light follows the share of the sun left in
// sight: none behind a hull, about half with half the sun under the sea.
#include "support/BackendFixture.h"
#include "support/FacadeCamera.h"
#include "support/PngDump.h"
#include "support/RgbFrame.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Configuration.h>
#include <Welkara/Ephemeris.h>
#include <Welkara/LocalTime.h>
#include <Welkara/MathFunctions.h>
#include <Welkara/Renderer.h>
#include <Welkara/Sky.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

constexpr int kSize = 128;
// The sun at the view's centre (the shipped glare is 20 degrees across the
// 30 degree view, the sun's glow 4).
constexpr int kSun = kSize / 2;
// Grey of what the host draws.
constexpr float kSeaGrey = 0.2f;

class GlareOverSceneOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        Welkara::Configuration::Clear();
        atmosphere_.reset(new Welkara::Atmosphere());
        ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
                  Welkara::Atmosphere::kOk);
        // 18:00 at the library's default place: the sun 21 degrees up.
        Welkara::LocalTime evening = atmosphere_->GetConditions()->GetTime();
        evening.SetHour(18);
        atmosphere_->GetConditions()->SetTime(evening);
        Look(Vector3(0, 0, -1));
        Frame(0, 0.0);
        Vector3 sun = atmosphere_->GetDefaultStream()->GetSky()->GetEphemeris()->sunHorizon;
        sun.Normalize();
        Look(sun);
    }

    void TearDown() override { atmosphere_.reset(); }

    void Look(const Vector3& direction)
    {
        Welkara::Camera camera(true);
        const double fov = Welkara::DegreesToRadians(30.0);
        camera.SetPerspective(2.0, 100000.0, fov, fov, 0.0f, 1.0f, false);
        camera.LookAt(Vector3(), direction, Vector3(0, 1, 0));
        SetFacadeCamera(*atmosphere_, camera);
        atmosphere_->SetViewport(0, 0, kSize, kSize);
    }

    // The sky pass over black, then the host's grey, in front of the sky,
    // over the rows [bottom, top) and the columns [left, right), then the
    // objects pass. The second of two frames: the sun's visibility counts
    // from the next frame on.
    RgbFrame Frame(int top, double depth, int bottom = 0, int left = 0, int right = kSize)
    {
        for (int frame = 0; frame < 2; ++frame) {
            const float black[4] = {0, 0, 0, 1};
            atmosphere_->GetDefaultStream()->GetRenderer()->ClearScreen(black);
            EXPECT_TRUE(atmosphere_->DrawSky(false, false, 0.0, true, true, true, nullptr, 0.0, 0.0, nullptr));
            if (top > bottom) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(left, bottom, right - left, top - bottom);
                glClearColor(kSeaGrey, kSeaGrey, kSeaGrey, 1.0f);
                glClearDepth(depth);
                glDepthMask(GL_TRUE);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            EXPECT_TRUE(
                atmosphere_->DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        return RgbFrame(gl_);
    }

    // The glare's mean light in a band of columns around the sun, from 12
    // to 30 pixels above (or below) it: beyond the sun's glow, well inside
    // the glare. What the host drew there is taken off.
    static double Light(const RgbFrame& frame, int direction, double under)
    {
        const RgbColor mean = direction > 0 ? frame.Mean(kSun - 6, kSun + 12, kSun + 6, kSun + 30)
                                            : frame.Mean(kSun - 6, kSun - 30, kSun + 6, kSun - 12);
        return mean.Brightness() - under;
    }

    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
};

TEST_P(GlareOverSceneOnBackends, TheSeaDoesNotCutTheGlareAndWhatHidesTheSunDimsIt)
{
    const RgbFrame clear = Frame(0, 0.0);
    DumpPng(std::string("glare-") + GetParam().fileName + "-clear", kSize, kSize, clear.Bytes());
    const double above = Light(clear, 1, 0.0);
    const double below = Light(clear, -1, 0.0);
    ASSERT_GT(above, 0.05) << "the glare shows";
    ASSERT_GT(below, 0.05);

    // The sea's edge 8 pixels under the sun (half a degree beyond its query
    // disc): the glare goes on over the sea as it shines over the sky.
    const RgbFrame sea = Frame(kSun - 8, 0.5);
    DumpPng(std::string("glare-") + GetParam().fileName + "-over-sea", kSize, kSize, sea.Bytes());
    EXPECT_NEAR(Light(sea, -1, kSeaGrey), below, 0.25 * below) << "over the sea";
    EXPECT_NEAR(Light(sea, 1, 0.0), above, 0.1 * above) << "over the sky";

    // Half the sun under the sea: about half the light, above the sea too.
    const RgbFrame setting = Frame(kSun, 0.5);
    DumpPng(std::string("glare-") + GetParam().fileName + "-half-set", kSize, kSize, setting.Bytes());
    EXPECT_GT(Light(setting, 1, 0.0), 0.25 * above);
    EXPECT_LT(Light(setting, 1, 0.0), 0.75 * above);

    // A hull in front of the sun, 20 pixels wide: nothing around it either.
    const RgbFrame hidden = Frame(kSun + 10, 0.5, kSun - 10, kSun - 10, kSun + 10);
    DumpPng(std::string("glare-") + GetParam().fileName + "-behind-hull", kSize, kSize, hidden.Bytes());
    EXPECT_LT(Light(hidden, 1, 0.0), 0.01);
    EXPECT_LT(Light(hidden, -1, 0.0), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Modules, GlareOverSceneOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
