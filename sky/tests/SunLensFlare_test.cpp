// The lens flare's visibility and drawing over the recording back-end: where
// the sun counts as on screen and above the horizon, how the occlusion query's
// count becomes the hidden share (never below 0, nothing expected of a view
// too small to count), the mark over the sun drawn only when its pixel is
// read, the shine images taken in turn, and a flare that keeps out of the
// stream's environment-map faces.
#include "model/effects/SunLensFlare.h"
#include "support/AtmosphereFolder.h"
#include "support/FakeSky.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Welkara::Configuration;
using Welkara::SunLensFlare;
using Welkara::Vector3;

class SunLensFlareTest : public ::testing::Test {
protected:
    SunLensFlareTest() : camera_(true)
    {
        Configuration::Clear();
        WelkaraTest::UseFakeSky(true);
        EXPECT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
        stream_ = atmosphere_.GetDefaultStream();
        Control()->texturesFromFiles = true;
        Control()->results["GetPixels"] = 0;
        // A projection that keeps x and y and puts z at 0.5: with the sky
        // box's half size of 1 the sun's screen position is its direction.
        Welkara::Matrix4 projection;
        projection.elem[2][3] = 0.5;
        camera_.SetProjection(projection);
        camera_.SetModelview(Welkara::Matrix4());
        SetViewportHeight(480);
    }
    ~SunLensFlareTest() override
    {
        flare_.reset();
        WelkaraTest::UseFakeSky(false);
    }

    WelkaraRecording::Control* Control() { return folder_.Control(); }

    SunLensFlare& MakeFlare()
    {
        flare_.reset(new SunLensFlare(atmosphere_.GetFrameContext(), &ephemeris_, nullptr, stream_));
        return *flare_;
    }

    void SetViewportHeight(int height) { stream_->GetRenderer()->SetViewport(0, 0, 640, height); }

    float Update(const Vector3& sunHorizon)
    {
        ephemeris_.sunHorizon = sunHorizon;
        Welkara::BillboardMatrixSource source(&camera_);
        flare_->UpdateVisibility(false, 1.0f, 0, &camera_, &source);
        return flare_->GetOcclusion();
    }

    WelkaraTest::AtmosphereFolder folder_{"sky-box-size = 2\nsun-width-degrees = 0.53\n", true};
    Welkara::Atmosphere atmosphere_;
    Welkara::ThreadCameraStreamData* stream_ = nullptr;
    std::unique_ptr<SunLensFlare> flare_;
    Welkara::Ephemeris ephemeris_;
    Welkara::Camera camera_;
};

TEST_F(SunLensFlareTest, TheSunCountsFromTheHorizonUpAndInsideTheRightAndTopEdges)
{
    Configuration::Set("lens-flare-disable-occlusion", "yes");
    MakeFlare();
    const struct {
        const char* name;
        Vector3 sun;
        float occlusion;
    } cases[] = {
        {"on the horizon at the right edge", Vector3(1.0, 0.0, 0.0), 0.0f},
        {"at the left edge", Vector3(-1.0, 0.0, 0.0), 1.0f},
        {"just below the horizon", Vector3(1.0, -1e-6, 0.0), 1.0f},
        {"at the top edge", Vector3(0.0, 1.0, 0.0), 0.0f},
        {"inside", Vector3(0.3, 0.2, 0.0), 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(Update(c.sun), c.occlusion) << c.name;
    // Always on: even off screen.
    Configuration::Set("lens-flare-always-on", "yes");
    MakeFlare();
    EXPECT_EQ(Update(Vector3(-1.0, 0.0, 0.0)), 0.0f);

    // A sun on the right edge reads the last column of the viewport, in the
    // middle row (the pixel at the sun's centre).
    Configuration::Set("lens-flare-always-on", "no");
    Configuration::Set("lens-flare-disable-occlusion", "no");
    MakeFlare();
    Control()->results["GetOcclusionQueryResult"] = 25;
    Update(Vector3(1.0, 0.0, 0.0));
    Control()->calls.clear();
    Update(Vector3(1.0, 0.0, 0.0));
    int reads = 0;
    for (const std::string& call : Control()->calls) reads += call == "GetPixels(639,240,1,1,ptr,true,ptr)";
    EXPECT_EQ(reads, 1);
}

TEST_F(SunLensFlareTest, TheSunIsMarkedOnlyWhenItsPixelIsMeasured)
{
    // The mark is two billboards over the sun and its undoing one more, after
    // the query's own; a flare always on, or without occlusion tests, reads
    // no pixel and draws none of them.
    const struct {
        const char* alwaysOn;
        const char* testsOff;
        int markDraws;
        int frameDraws;
    } cases[] = {
        {"no", "no", 2, 4},
        {"yes", "no", 0, 0},
        {"no", "yes", 0, 0},
    };
    auto draws = [this] { return Control()->Count("DrawStrip") + Control()->Count("DrawQuads"); };
    for (const auto& c : cases) {
        Configuration::Set("lens-flare-always-on", c.alwaysOn);
        Configuration::Set("lens-flare-disable-occlusion", c.testsOff);
        MakeFlare();
        ephemeris_.sunHorizon = Vector3(0.3, 0.2, 0.0);
        Welkara::BillboardMatrixSource source(&camera_);
        Control()->calls.clear();
        flare_->MarkSunUncovered(false, 1.0f, 0, &camera_, &source);
        EXPECT_EQ(draws(), c.markDraws) << "always on " << c.alwaysOn << ", tests off " << c.testsOff;
        flare_->UpdateVisibility(false, 1.0f, 0, &camera_, &source);
        EXPECT_EQ(draws(), c.frameDraws) << "always on " << c.alwaysOn << ", tests off " << c.testsOff;
    }
}

TEST_F(SunLensFlareTest, TheQueryCountHidesTheSunFromTheNextFrameOn)
{
    // 480 rows over a 90-degree view: the sun's billboard, 0.53 x 128/71
    // degrees wide, covers trunc(5.09^2) = 25 pixels.
    MakeFlare();
    const Vector3 sun(0.3, 0.2, 0.0);
    const struct {
        int height;
        int samples;
        float occlusion;
    } cases[] = {
        {480, 10, 0.6f},
        {480, 25, 0.0f},
        {480, 0, 1.0f},
        {480, 40, 0.0f},  // more than expected: visible, not less than hidden
        {20, 0, 0.0f},    // under one pixel expected: the query tells nothing
    };
    EXPECT_EQ(Update(sun), 1.0f) << "the first frame has no count yet";
    for (const auto& c : cases) {
        SetViewportHeight(c.height);
        Control()->results["GetOcclusionQueryResult"] = c.samples;
        EXPECT_NEAR(Update(sun), c.occlusion, 1e-6) << c.height << " rows, " << c.samples << " samples";
    }
    EXPECT_EQ(Control()->Count("StartOcclusionQuery"), 6);
    EXPECT_EQ(Control()->Count("EndOcclusionQuery"), 6);
}

TEST_F(SunLensFlareTest, EachDrawTakesTheNextShineImagesInTurn)
{
    MakeFlare();
    ASSERT_EQ(flare_->GetElements().size(), 3u + 16u);
    Update(Vector3(0.3, 0.2, 0.0));
    Control()->results["GetOcclusionQueryResult"] = 25;
    ASSERT_EQ(Update(Vector3(0.3, 0.2, 0.0)), 0.0f);
    const int start = SunLensFlare::GetShineCursor();
    Control()->calls.clear();
    flare_->Draw(1.0f, stream_);
    EXPECT_EQ(Control()->Count("DrawStrip"), 19);
    EXPECT_EQ(SunLensFlare::GetShineCursor(), (start + 3) % 10);
    for (int frame = 0; frame < 9; ++frame) flare_->Draw(1.0f, stream_);
    EXPECT_EQ(SunLensFlare::GetShineCursor(), start) << "ten frames of three shines: all ten, three times";

    // Hidden, nothing is drawn and no shine is used up.
    Update(Vector3(-1.0, 0.0, 0.0));
    Control()->calls.clear();
    flare_->Draw(1.0f, stream_);
    EXPECT_EQ(Control()->Count("DrawStrip"), 0);
    EXPECT_EQ(SunLensFlare::GetShineCursor(), start);
}

TEST_F(SunLensFlareTest, StaysOutOfEnvironmentMapFaces)
{
    MakeFlare();
    Update(Vector3(0.3, 0.2, 0.0));
    Control()->results["GetOcclusionQueryResult"] = 25;
    ASSERT_EQ(Update(Vector3(0.3, 0.2, 0.0)), 0.0f);
    stream_->SetDrawingEnvironmentMap(true);
    Control()->calls.clear();
    Control()->results["GetOcclusionQueryResult"] = 0;
    EXPECT_EQ(Update(Vector3(0.3, 0.2, 0.0)), 0.0f) << "the viewer's measure is kept";
    flare_->Draw(1.0f, stream_);
    EXPECT_TRUE(Control()->calls.empty());
    stream_->SetDrawingEnvironmentMap(false);
    flare_->Draw(1.0f, stream_);
    EXPECT_EQ(Control()->Count("DrawStrip"), 19);
}

} // namespace
