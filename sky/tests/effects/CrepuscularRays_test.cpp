// Crepuscular rays over the recording back-end: how strong the shafts are
// for the sun's place on the screen and the cloud cover, the occluder pass
// that clears once a frame, and the draw that needs all its resources.
#include "model/effects/CrepuscularRaysEffect.h"
#include "EffectsFixture.h"

#include <Welkara/Color.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/Renderer.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::CrepuscularRaysEffect;
using Welkara::Vector3;

class CrepuscularRaysTest : public WelkaraTest::EffectsFixture {
protected:
    CrepuscularRaysEffect* Rays() { return dynamic_cast<CrepuscularRaysEffect*>(Stream()->GetCrepuscularRays()); }

    // The sun along a direction of the local frame; the camera looks north
    // through a 90-degree view, so (x, y, -1) lands at (x, y) on the screen.
    float IntensityFor(const Vector3& sun, double coverage)
    {
        ephemeris_.sunHorizon = sun;
        Rays()->Update(&ephemeris_, Welkara::Color(1.0f, 0.9f, 0.8f, 1.0f), false, coverage, Stream()->GetCamera(),
                       Stream());
        return Rays()->intensity;
    }

    Welkara::Ephemeris ephemeris_;
};

TEST_F(CrepuscularRaysTest, ShaftsFadeAsTheSunLeavesTheScreenAndScaleWithTheCloudCover)
{
    ASSERT_NE(Rays(), nullptr);
    EXPECT_FLOAT_EQ(IntensityFor(Vector3(0.3, 0.2, -1.0), 0.6), 0.6f);
    EXPECT_NEAR(Rays()->lightPositionOnScreen.x, 0.65, 1e-6);
    EXPECT_NEAR(Rays()->lightPositionOnScreen.y, 0.6, 1e-6);
    EXPECT_FLOAT_EQ(IntensityFor(Vector3(0.3, 0.2, -1.0), 0.0), 0.0f) << "a clear sky has no shafts";
    EXPECT_FLOAT_EQ(IntensityFor(Vector3(1.5, 0.0, -1.0), 1.0), 0.0f) << "off the screen";
    EXPECT_FLOAT_EQ(IntensityFor(Vector3(0.0, 0.0, 1.0), 1.0), 0.0f) << "behind the camera";

    // Only with "crepuscular-rays-always-on" can the sun lie beyond the
    // screen's edge: full strength out to 1.5, half at 2, none from 2.5.
    Welkara::Configuration::Set("crepuscular-rays-always-on", "yes");
    struct Case {
        double x, intensity;
    };
    for (const Case& c : {Case{1.5, 1.0}, Case{2.0, 0.5}, Case{2.5, 0.0}, Case{3.0, 0.0}})
        EXPECT_NEAR(IntensityFor(Vector3(c.x, 0.0, -1.0), 1.0), c.intensity, 1e-5) << c.x;
    EXPECT_FLOAT_EQ(IntensityFor(Vector3(0.0, 0.0, 1.0), 1.0), 0.0f) << "still not from behind";
}

TEST_F(CrepuscularRaysTest, OccludersAreClearedOnceAFrameAndDrawnWhileTheFlagIsUp)
{
    CrepuscularRaysEffect* rays = Rays();
    rays->SetStrength(0.8f);
    IntensityFor(Vector3(0.0, 0.5, -1.0), 0.5);
    WelkaraTest::ProbeRenderable probe;
    bool flagged = false;
    probe.probe = [&] { flagged = rays->IsDrawingOccluders(); };
    Welkara::Renderer* renderer = Stream()->GetRenderer();
    renderer->AddRenderable(&probe);

    const int clearsBefore = CountCalls("ClearScreen(");
    ASSERT_TRUE(rays->DrawOccluders(atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream()));
    ASSERT_TRUE(rays->DrawOccluders(atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream()));
    EXPECT_EQ(CountCalls("ClearScreen("), clearsBefore + 1);
    EXPECT_EQ(CountCalls("MakeRenderTextureCurrent(ptr,true)"), 1);
    EXPECT_EQ(CountCalls("MakeRenderTextureCurrent(ptr,false)"), 1);
    EXPECT_EQ(probe.draws, 2);
    EXPECT_TRUE(flagged);
    EXPECT_FALSE(rays->IsDrawingOccluders());

    // The shafts' draw ends the frame: the next occluders clear again.
    ASSERT_TRUE(rays->Draw(1.0f, Stream()));
    EXPECT_EQ(CountCalls("DrawStrip(ptr,0,4,4,"), 1);
    ASSERT_TRUE(rays->DrawOccluders(atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream()));
    EXPECT_EQ(CountCalls("ClearScreen("), clearsBefore + 2);
    renderer->ClearRenderables();

    // Nothing to do without shafts.
    IntensityFor(Vector3(0.0, 0.5, -1.0), 0.0);
    EXPECT_TRUE(rays->DrawOccluders(atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream()));
    EXPECT_TRUE(rays->Draw(1.0f, Stream()));
    EXPECT_EQ(CountCalls("DrawStrip("), 1);
}

TEST_F(CrepuscularRaysTest, OccludersTakeTheViewsReducedCloudsAndTheShaftsRunAtAQuarterOfTheView)
{
    CrepuscularRaysEffect* rays = Rays();
    rays->SetStrength(0.8f);
    IntensityFor(Vector3(0.0, 0.5, -1.0), 0.5);
    WelkaraTest::ProbeRenderable puffs(WelkaraTest::ProbeRenderable::Fill::kBillboards), host;
    Welkara::Renderer* renderer = Stream()->GetRenderer();
    renderer->AddRenderable(&puffs);
    renderer->AddRenderable(&host);
    renderer->SetReducedResolution(2, 2);

    // The view's draw copies the puffs into the cleared texture; the
    // occluders' own draw adds the rest.
    Control()->calls.clear();
    rays->BeginOccluders(Stream());
    rays->BeginOccluders(Stream());
    renderer->DrawRenderables(true, false, atmosphere_.GetFrameContext(), Stream()->GetCamera(),
                              Stream()->GetCamera(), nullptr, nullptr, true, Stream());
    ASSERT_TRUE(rays->DrawOccluders(atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream()));
    EXPECT_EQ(CountCalls("ClearScreen("), 1);
    EXPECT_EQ(CountCalls("CopyRenderTargetInto("), 1);
    EXPECT_EQ(puffs.draws, 1);
    EXPECT_EQ(host.draws, 2);
    renderer->ClearRenderables();
    renderer->SetReducedResolution(1, 1);

    // The shafts' quad is drawn into a target of a quarter of the 640 x 480
    // view, not the puffs' half-size one, said to lie at the quad's depth
    // (half way, as configured) and composited.
    Control()->calls.clear();
    ASSERT_TRUE(rays->Draw(1.0f, Stream()));
    std::vector<std::string> order;
    for (const std::string& call : Control()->calls) {
        if (call.rfind("InitRenderTarget(", 0) == 0 || call.rfind("SetRenderTargetDrawnDepth(", 0) == 0)
            order.push_back(call);
        else if (call.find("RenderTarget") != std::string::npos || call.rfind("DrawStrip(", 0) == 0)
            order.push_back(call.substr(0, call.find('(')));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"InitRenderTarget(160,120,ptr)", "MakeRenderTargetCurrent",
                                               "SetRenderTargetDrawnDepth(ptr,0.5)", "DrawStrip",
                                               "RestoreRenderTarget"}));
}

TEST_F(CrepuscularRaysTest, ADivisorBeyondTheTargetsReachRunsAtTheCoarsestTargetNotTheFullView)
{
    // Beyond a quarter the renderer makes no target: the walk would run over
    // the whole view. The first case makes the quarter-size target of the
    // 640 x 480 view; the renderer keeps it for the others.
    struct Case {
        const char* configured;
        int divisor;
        bool reduced;
    };
    for (const Case& c : {Case{"6", 4, true}, Case{"40", 4, true}, Case{"3", 3, true}, Case{"1", 1, false},
                          Case{"-2", 1, false}}) {
        Welkara::Configuration::Set("crepuscular-rays-resolution-divisor", c.configured);
        std::unique_ptr<CrepuscularRaysEffect> rays(new CrepuscularRaysEffect(Stream()));
        EXPECT_EQ(rays->resolutionDivisor, c.divisor) << c.configured;
        ephemeris_.sunHorizon = Vector3(0.0, 0.5, -1.0);
        rays->Update(&ephemeris_, Welkara::Color(1, 1, 1, 1), false, 0.5, Stream()->GetCamera(), Stream());
        Control()->calls.clear();
        ASSERT_TRUE(rays->Draw(1.0f, Stream())) << c.configured;
        EXPECT_EQ(CountCalls("MakeRenderTargetCurrent("), c.reduced ? 1 : 0) << c.configured;
        if (c.configured == std::string("6")) {
            EXPECT_EQ(CountCalls("InitRenderTarget(160,120,ptr)"), 1);
        }
    }
}

TEST_F(CrepuscularRaysTest, WithoutItsProgramOrTextureTheEffectReportsFailure)
{
    Control()->failingShaders.push_back("Shaders/VolumetricLighting.cg");
    std::unique_ptr<CrepuscularRaysEffect> noProgram(new CrepuscularRaysEffect(Stream()));
    Control()->failingShaders.clear();
    Control()->results["InitRenderTexture"] = 0;
    std::unique_ptr<CrepuscularRaysEffect> noTexture(new CrepuscularRaysEffect(Stream()));
    Control()->results.erase("InitRenderTexture");
    for (CrepuscularRaysEffect* rays : {noProgram.get(), noTexture.get()}) {
        ephemeris_.sunHorizon = Vector3(0.0, 0.5, -1.0);
        rays->Update(&ephemeris_, Welkara::Color(1, 1, 1, 1), false, 0.5, Stream()->GetCamera(), Stream());
        EXPECT_FALSE(rays->Draw(1.0f, Stream()));
    }
    EXPECT_FALSE(noTexture->DrawOccluders(atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream()));
    EXPECT_TRUE(noProgram->DrawOccluders(atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream()));
}

} // namespace
