// The deck's two-pass draw: what the culling result does to each pass, the
// first lighting of a stream, the relight budget, who lights the clouds,
// relights forced by the sky's gamma, and what the clouds are handed.
#include "clouds/CloudLayerCullSet.h"
#include "support/FakeSky.h"
#include "support/TestCloudLayer.h"
#include "support/TwoThreadRunner.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballRenderingParameters.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <TestSupport/ThreadCount.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using Welkara::Color;
using Welkara::ThreadCameraStreamData;
using Welkara::Vector3;
using WelkaraTest::TestCloudLayer;

class CloudLayerDrawTest : public ::testing::Test {
protected:
    CloudLayerDrawTest()
    {
        Welkara::Configuration::Clear();
        // Looking up at the deck from the ground.
        Welkara::Camera* camera = stream_.GetCamera();
        camera->LookAt(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1));
        camera->SetPerspective(1.0, 100000.0, 1.5, 1.5, 0.0f, 1.0f, false);
    }
    ~CloudLayerDrawTest() override
    {
        deck_.DeleteClouds(&stream_);
        deck_.ReleaseStreamData(&stream_);
    }

    void Seed(int count)
    {
        deck_.seeds.assign(count, {Vector3(), Vector3(10, 10, 10), 0.5});
        ASSERT_TRUE(deck_.SeedClouds(nullptr, &stream_));
    }
    Welkara::CloudPass Pass(int pass, bool force, bool relightAll, const Welkara::FrameContext* context)
    {
        Welkara::CloudPass record;
        record.pass = pass;
        record.lightDirection = light_;
        record.light.direct = lightColor_;
        record.forceRelight = force;
        record.relightAll = relightAll;
        record.sky = &sky_;
        record.context = context;
        record.camera = record.cullCamera = stream_.GetCamera();
        record.stream = &stream_;
        return record;
    }
    bool Draw(int pass, bool force = false, bool relightAll = false)
    {
        return deck_.Draw(Pass(pass, force, relightAll, nullptr));
    }
    // Cloud lightings (pass 0) and queuings (pass 1) since the last call.
    std::pair<int, int> Counts()
    {
        int lit = 0, queued = 0;
        for (std::size_t i = 0; i < deck_.seeds.size(); ++i) {
            WelkaraTest::BoxCloud* cloud = deck_.CloudAt(i, &stream_);
            lit += cloud->lit;
            queued += cloud->queued;
            cloud->lit = cloud->queued = 0;
        }
        return {lit, queued};
    }
    void Cull() { deck_.UpdateCullSet(stream_.GetCamera(), stream_.GetCamera(), &stream_); }

    ThreadCameraStreamData stream_{true, 1.0, false};
    TestCloudLayer deck_;
    WelkaraTest::FakeSky sky_;
    Vector3 light_{0, 1, 0};
    Color lightColor_{1.0f, 0.8f, 0.6f, 1.0f};
};

TEST_F(CloudLayerDrawTest, TheFirstLightingTakesEveryCloudThenTheBudgetApplies)
{
    Seed(1500);
    // The stored gamma 0 differs from the sky's: everything is lit, unbudgeted.
    EXPECT_TRUE(Draw(0));
    EXPECT_EQ(Counts(), std::make_pair(1500, 0));

    // Nothing asks for light: no state is set up at all.
    deck_.passes.clear();
    EXPECT_FALSE(Draw(0));
    EXPECT_TRUE(deck_.passes.empty());

    // A forced relight lights a budget's worth per pass; the rest wait for a
    // pass that may relight.
    EXPECT_TRUE(Draw(0, true));
    EXPECT_EQ(Counts(), std::make_pair(1000, 0));
    EXPECT_FALSE(Draw(0));
    EXPECT_TRUE(Draw(0, false, true));
    EXPECT_EQ(Counts(), std::make_pair(1000, 0));

    // Enabling asks for one relight of its own.
    deck_.SetEnabled(true, 0, &stream_, true);
    EXPECT_TRUE(Draw(0));
    EXPECT_EQ(Counts().first, 1000);
    EXPECT_FALSE(Draw(0));

    // A light that turned by a degree is relit a budget's worth a pass; one
    // that jumped (the time set anew) is relit whole at once, every cloud
    // showing the light of the same hour.
    const struct {
        double degrees;
        int lit;
    } turns[] = {{1.0, 1000}, {11.0, 1500}};
    for (const auto& turn : turns) {
        const double a = Welkara::DegreesToRadians(turn.degrees);
        light_ = Vector3(std::sin(a), std::cos(a), 0.0);
        EXPECT_TRUE(Draw(0, false, true));
        EXPECT_EQ(Counts().first, turn.lit) << turn.degrees;
        // The rest catch up.
        Draw(0, false, true);
        Counts();
    }
}

TEST_F(CloudLayerDrawTest, WithoutARunnerPassZeroLightsEveryCloudOnTheDrawingThreadAndStartsNoThread)
{
    Seed(1500);
    for (std::size_t i = 0; i < deck_.seeds.size(); ++i) deck_.CloudAt(i, &stream_)->countThreads = true;
    const int threads = TestSupport::ProcessThreadCount();
    // The first lighting, then a forced one within the budget.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        ASSERT_TRUE(Draw(0, force));
        EXPECT_FALSE(deck_.DefersLighting());
        int lit = 0, elsewhere = 0, threadsSeen = threads;
        for (std::size_t i = 0; i < deck_.seeds.size(); ++i) {
            WelkaraTest::BoxCloud* cloud = deck_.CloudAt(i, &stream_);
            EXPECT_FALSE(cloud->deferred);
            EXPECT_EQ(cloud->deferredLightings, cloud->lit);
            if (cloud->lit == 0) continue;
            lit += cloud->lit;
            elsewhere += cloud->lightingThread != std::this_thread::get_id();
            threadsSeen = std::max(threadsSeen, cloud->threadsWhileLit);
            cloud->lit = cloud->deferredLightings = 0;
        }
        EXPECT_EQ(lit, force ? 1000 : 1500);
        EXPECT_EQ(elsewhere, 0) << "clouds lit on another thread";
        EXPECT_EQ(threadsSeen, threads) << "threads started while the clouds were lit";
    }
}

TEST_F(CloudLayerDrawTest, PassZeroHandsTheLightingOfManyCloudsToTheHostsRunnerAndLightsAFewItself)
{
    const struct {
        int clouds;
        bool contextHanded; // else the deck's own context holds the runner
        bool handedOut;
    } cases[] = {{1500, true, true}, {1500, false, true}, {32, true, true}, {31, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clouds << " clouds, context handed " << c.contextHanded);
        WelkaraTest::TwoThreadRunner runner;
        Welkara::FrameContext context;
        context.jobs = &runner;
        TestCloudLayer deck(c.contextHanded ? nullptr : &context);
        deck.seeds.assign(c.clouds, {Vector3(), Vector3(10, 10, 10), 0.5});
        ASSERT_TRUE(deck.SeedClouds(nullptr, &stream_));
        std::vector<std::size_t> expected;
        for (const bool force : {false, true}) {
            ASSERT_TRUE(deck.Draw(Pass(0, force, false, c.contextHanded ? &context : nullptr)));
            const int lit = force ? std::min(c.clouds, 1000) : c.clouds;
            if (c.handedOut) expected.push_back(static_cast<std::size_t>(lit));
            EXPECT_EQ(runner.sets, expected) << "force " << force;
            int litOnce = 0, here = 0;
            for (int i = 0; i < c.clouds; ++i) {
                WelkaraTest::BoxCloud* cloud = deck.CloudAt(i, &stream_);
                EXPECT_FALSE(cloud->deferred);
                EXPECT_EQ(cloud->deferredLightings, cloud->lit);
                litOnce += cloud->lit == 1 && cloud->deferredLightings == 1;
                here += cloud->lit == 1 && cloud->lightingThread == std::this_thread::get_id();
                cloud->lit = cloud->deferredLightings = 0;
            }
            EXPECT_EQ(litOnce, lit) << "force " << force;
            EXPECT_EQ(here, c.handedOut ? 0 : lit) << "force " << force;
        }
        deck.DeleteClouds(&stream_);
        deck.ReleaseStreamData(&stream_);
    }
}

TEST_F(CloudLayerDrawTest, AGammaChangeMarksEveryCloudInWhicheverPassSeesItFirst)
{
    Seed(3);
    ASSERT_TRUE(Draw(0));
    Counts();
    sky_.gamma = 1.8;
    EXPECT_TRUE(Draw(1));
    EXPECT_EQ(Counts(), std::make_pair(0, 3));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(deck_.CloudAt(i, &stream_)->needsRelight);
    EXPECT_TRUE(Draw(0, false, true));
    EXPECT_EQ(Counts(), std::make_pair(3, 0));
}

TEST_F(CloudLayerDrawTest, ACulledDeckSkipsBothPassesAndThePassOneDrawClearsTheResult)
{
    Seed(2);
    ASSERT_TRUE(Draw(0));
    deck_.SetEnabled(false, 0, &stream_, false);
    Cull();
    deck_.SetEnabled(true, 0, &stream_, false);
    Counts();
    EXPECT_FALSE(Draw(0, true));
    EXPECT_TRUE(deck_.IsCulled(nullptr, nullptr, nullptr, &stream_)) << "pass 0 leaves it";
    EXPECT_FALSE(Draw(1));
    EXPECT_FALSE(deck_.IsCulled(nullptr, nullptr, nullptr, &stream_)) << "pass 1 clears it";
    EXPECT_TRUE(Draw(1));
    EXPECT_EQ(Counts(), std::make_pair(0, 2));

    // A deck disabled for the stream draws nothing but reports no failure.
    deck_.SetEnabled(false, 0, &stream_, false);
    deck_.passes.clear();
    EXPECT_TRUE(Draw(1));
    EXPECT_TRUE(deck_.passes.empty());
}

TEST_F(CloudLayerDrawTest, CulledCloudsAreLeftOutOfOnePassOneDraw)
{
    Seed(3);
    ASSERT_TRUE(Draw(0));
    deck_.CloudAt(1, &stream_)->culled = true;
    Cull();
    Counts();
    ASSERT_TRUE(Draw(1));
    EXPECT_EQ(deck_.CloudAt(1, &stream_)->queued, 0);
    EXPECT_EQ(Counts().second, 2);
    // Used once: without another culling update the cloud counts as visible.
    ASSERT_TRUE(Draw(1));
    EXPECT_EQ(Counts().second, 3);
    EXPECT_EQ(deck_.passes.back(), "finish 1");
}

TEST_F(CloudLayerDrawTest, CloudsGetTheFadeAlphaLightPointAndColour)
{
    Seed(1);
    deck_.alpha = 0.6;
    deck_.SetOverrideColor(Vector3(0.5, 0.5, 0.5), true);
    deck_.SetEnabled(false, 1000, &stream_, true);
    deck_.UpdateFade(100, &stream_);
    deck_.UpdateFade(350, &stream_);
    ASSERT_TRUE(Draw(1));
    WelkaraTest::BoxCloud* cloud = deck_.CloudAt(0, &stream_);
    EXPECT_DOUBLE_EQ(cloud->fade, 0.75);
    EXPECT_DOUBLE_EQ(cloud->alpha, 0.6);
    // Above the top centre by the deck's diagonal toward the light.
    EXPECT_NEAR(cloud->lastLightPosition.y, 1700.0 + std::sqrt(2.0) * 2000.0, 1e-9);
    EXPECT_EQ(cloud->lastLightColor, Color(0.5f, 0.4f, 0.3f, 1.0f));
    EXPECT_EQ(*stream_.GetMetaballRenderingParameters()->GetLightDirection(), light_);

    // A replacing override ignores the light's colour.
    deck_.SetOverrideColor(Vector3(0.2, 0.3, 0.4), false);
    ASSERT_TRUE(Draw(1));
    EXPECT_EQ(cloud->lastLightColor, Color(0.2f, 0.3f, 0.4f, 1.0f));
}

TEST_F(CloudLayerDrawTest, ARefusedDrawStateSkipsTheClouds)
{
    Seed(2);
    deck_.setupResult = false;
    EXPECT_TRUE(Draw(0));
    EXPECT_EQ(Counts(), std::make_pair(0, 0));
    EXPECT_EQ(deck_.passes, (std::vector<std::string>{"setup 0"}));
    // The stream counts as drawn: the budget now applies (to clouds lit by
    // the present light before: one never lit is never held back).
    deck_.setupResult = true;
    Seed(1200);
    for (int i = 0; i < 1200; ++i) deck_.CloudAt(i, &stream_)->MarkLit(&light_);
    EXPECT_TRUE(Draw(0, true));
    EXPECT_EQ(Counts().first, 1000);
}

} // namespace
