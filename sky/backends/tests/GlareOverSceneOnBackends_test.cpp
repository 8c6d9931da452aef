// The sun's glare through the façade's passes on the real OpenGL back-ends in
// a headless context, with a host scene drawn between them as the demo draws
// its sea: the glare lies over what the host drew, so a sea edge below the
// sun does not cut it, and its light follows the share of the sun left in
// sight: none behind a hull, about half with half the sun under the sea.
#include "support/FacadeView.h"
#include "support/PngDump.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/LocalTime.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cmath>

namespace BackendTest {
namespace {

using Welkara::Vector3;

constexpr int kSize = 128;
// The sun at the view's centre (the shipped glare is 20 degrees across the
// 30 degree view, the sun's glow 4).
constexpr int kSun = kSize / 2;
// Grey of what the host draws.
constexpr float kSeaGrey = 0.2f;

class GlareOverSceneOnBackends : public FacadeView {
protected:
    GlareOverSceneOnBackends() : FacadeView(kSize) {}

    // 18:00: the sun low in the west, over black.
    void SetUp() override
    {
        FacadeView::SetUp();
        if (IsSkipped()) return;
        Welkara::LocalTime evening = atmosphere_->GetConditions()->GetTime();
        evening.SetHour(18);
        atmosphere_->GetConditions()->SetTime(evening);
        skyBox_ = false;
        Draw(Vector3(), Vector3(0, 0, -1), 30.0);
        sun_ = atmosphere_->GetDefaultStream()->GetSky()->GetEphemeris()->sunHorizon;
        sun_.Normalize();
        ASSERT_GT(sun_.y, std::sin(10.0 * 3.14159265 / 180.0)) << "the sun is up";
    }

    // The host's grey, in front of the sky, over the rows [bottom, top) and
    // the columns [left, right); the second of two frames, as the sun's
    // visibility counts from the next frame on.
    RgbFrame Frame(int top, double depth, int bottom = 0, int left = 0, int right = kSize)
    {
        hostScene_ = [=] {
            if (top <= bottom) return;
            glEnable(GL_SCISSOR_TEST);
            glScissor(left, bottom, right - left, top - bottom);
            glClearColor(kSeaGrey, kSeaGrey, kSeaGrey, 1.0f);
            glClearDepth(depth);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        };
        Draw(Vector3(), sun_, 30.0);
        return Draw(Vector3(), sun_, 30.0);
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

    Vector3 sun_;
};

TEST_P(GlareOverSceneOnBackends, TheSeaDoesNotCutTheGlareAndWhatHidesTheSunDimsIt)
{
    const RgbFrame clear = Frame(0, 0.0);
    Save("glare-clear");
    const double above = Light(clear, 1, 0.0);
    const double below = Light(clear, -1, 0.0);
    ASSERT_GT(above, 0.05) << "the glare shows";
    ASSERT_GT(below, 0.05);

    // The sea's edge 8 pixels under the sun (half a degree beyond its query
    // disc): the glare goes on over the sea as it shines over the sky.
    const RgbFrame sea = Frame(kSun - 8, 0.5);
    Save("glare-over-sea");
    EXPECT_NEAR(Light(sea, -1, kSeaGrey), below, 0.25 * below) << "over the sea";
    EXPECT_NEAR(Light(sea, 1, 0.0), above, 0.1 * above) << "over the sky";

    // Half the sun under the sea: about half the light, above the sea too.
    const RgbFrame setting = Frame(kSun, 0.5);
    Save("glare-half-set");
    EXPECT_GT(Light(setting, 1, 0.0), 0.25 * above);
    EXPECT_LT(Light(setting, 1, 0.0), 0.75 * above);

    // A hull in front of the sun, 20 pixels wide: nothing around it either.
    const RgbFrame hidden = Frame(kSun + 10, 0.5, kSun - 10, kSun - 10, kSun + 10);
    Save("glare-behind-hull");
    EXPECT_LT(Light(hidden, 1, 0.0), 0.01);
    EXPECT_LT(Light(hidden, -1, 0.0), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Modules, GlareOverSceneOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
