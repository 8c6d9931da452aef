// The orders a host can get an environment's life wrong in, on the OpenGL
// renderer: Initialize again while an ocean stands on it, again once it is
// gone, after a failed one, the environment deleted before its ocean and its
// wake sources and decals, heights asked on another thread. Every order ends
// with its objects deleted, which the sanitizer build checks; the frames
// drawn on the way show the sea.
#include "decals/DecalManager.h"
#include "support/OceanScene.h"
#include "wakes/WakeManager.h"

#include <Marova/Decal.h>
#include <Marova/Environment.h>
#include <Marova/EnvironmentError.h>
#include <Marova/Ocean.h>
#include <Marova/RotorWash.h>
#include <Marova/Vector3.h>
#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

enum class Step {
    Start,                   // Initialize and an ocean, as the README's host starts
    Initialize,              // Initialize with the start's arguments
    InitializeWithoutLoader, // an Initialize that fails
    CreateOcean,
    Frame,                   // one frame at the same time as every other
    HeightsOnAnotherThread,  // heights asked on a second thread while frames are drawn
    WakeSourceAndDecal,      // a hovering rotor's rings and marks, and a decal of the host's
    RemoveDecal,
    DeleteWakeSource,
    DeleteOcean,
    DeleteEnvironment,
};

struct Order {
    const char* name;
    std::vector<Step> steps;
    std::vector<EnvironmentError> initializeResults; // of the Initialize steps, in order
};

std::ostream& operator<<(std::ostream& out, const Order& order) { return out << order.name; }

const char* const kOceansExist =
    "Environment::Initialize refused: 1 ocean made from this environment still exists";

class EnvironmentLifetimeTest : public testing::TestWithParam<Order> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        // In the file, so that an Initialize that reads it again keeps them.
        scene_.AddConfiguration("default-grid-resolution=48\nfft-force-cpu=yes\n");
    }

    // A refused Initialize leaves the earlier success as it was.
    EnvironmentError Initialize(ResourceLoader* loader)
    {
        Environment& environment = *scene_.GetEnvironment();
        const void* helper = environment.GetRendererHelper();
        const bool initialized = environment.IsInitialized();
        const EnvironmentError result = environment.Initialize(FLAT_YUP, OPENGL_LEGACY, loader, nullptr, false);
        if (result == OCEANS_EXIST) {
            EXPECT_EQ(environment.GetRendererHelper(), helper);
            EXPECT_EQ(environment.IsInitialized(), initialized);
        }
        return result;
    }

    bool IsBackground(const std::vector<std::uint8_t>& pixels, int x, int y) const
    {
        return std::memcmp(&pixels[(static_cast<std::size_t>(y) * scene_.Width() + x) * 4], OceanScene::kBackground,
                           3) == 0;
    }

    // Draws a frame and checks it: the sea below the horizon (rows are bottom
    // first) under an ocean on a living environment, nothing otherwise; the
    // same picture as the frame before it drew with the same ocean.
    void DrawAndCheckFrame(bool sameOceanAsLastFrame)
    {
        scene_.DrawFrame(1.0);
        const std::vector<std::uint8_t> pixels = scene_.Pixels();
        const bool seaExpected = scene_.GetOcean() && scene_.GetEnvironment();
        EXPECT_EQ(!IsBackground(pixels, scene_.Width() / 2, 4), seaExpected);
        EXPECT_TRUE(IsBackground(pixels, scene_.Width() / 2, scene_.Height() - 4));
        if (!seaExpected) return;
        if (sameOceanAsLastFrame) {
            EXPECT_EQ(pixels, lastSeaFrame_);
        }
        lastSeaFrame_ = pixels;
    }

    // Heights asked on a second thread while this one simulates and draws;
    // the ocean is deleted only after the thread has finished.
    void AskHeightsOnAnotherThread()
    {
        Ocean* ocean = scene_.GetOcean();
        std::atomic<int> answered{0}, finite{0};
        std::thread asker([&] {
            for (int i = 0; i < 200; ++i) {
                float height = 0.0f;
                Vector3 normal;
                const Vector3 origin(0.1 * i, 50.0, -40.0 - 0.2 * i);
                if (!ocean->GetHeight(origin, Vector3(0, -1, 0), height, normal, true, true, false, true, nullptr,
                                      false, nullptr))
                    continue;
                ++answered;
                if (std::isfinite(height) && std::fabs(height) < 10.0f) ++finite;
            }
        });
        for (int frame = 0; frame < 4; ++frame) {
            ocean->UpdateSimulation(1.0 + 0.1 * frame, nullptr);
            scene_.DrawFrame(1.0 + 0.1 * frame);
        }
        asker.join();
        EXPECT_EQ(answered.load(), 200);
        EXPECT_EQ(finite.load(), 200);
        ocean->UpdateSimulation(1.0, nullptr);
    }

    OceanScene scene_;
    std::vector<std::uint8_t> lastSeaFrame_;
    std::unique_ptr<RotorWash> rotor_;
    Decal* decal_ = nullptr;
};

TEST_P(EnvironmentLifetimeTest, HostOrder)
{
    const Order& order = GetParam();
    TestSupport::MessageCapture messages;
    std::vector<EnvironmentError> results;
    bool sameOcean = false;
    for (Step step : order.steps) {
        switch (step) {
        case Step::Start:
            ASSERT_TRUE(scene_.InitializeEnvironment());
            ASSERT_TRUE(scene_.CreateOcean(false, true));
            sameOcean = false;
            break;
        case Step::Initialize:
            results.push_back(Initialize(scene_.GetLoader()));
            break;
        case Step::InitializeWithoutLoader:
            results.push_back(Initialize(nullptr));
            break;
        case Step::CreateOcean:
            EXPECT_EQ(scene_.CreateOcean(false, true), scene_.GetEnvironment()->IsInitialized());
            sameOcean = false;
            break;
        case Step::Frame:
            DrawAndCheckFrame(sameOcean);
            sameOcean = scene_.GetOcean() != nullptr;
            break;
        case Step::HeightsOnAnotherThread:
            AskHeightsOnAnotherThread();
            break;
        case Step::WakeSourceAndDecal:
            rotor_ = std::make_unique<RotorWash>(scene_.GetOcean(), 12.0, true, true);
            for (int frame = 0; frame < 4; ++frame)
                rotor_->Update(Vector3(0.0, 15.0, -40.0), Vector3(0.0, -1.0, 0.0), 25.0, 1.0 + frame);
            decal_ = scene_.GetOcean()->AddDecal(0, 10.0, Vector3(5.0, 0.0, -30.0));
            ASSERT_NE(decal_, nullptr);
            // The rotor's rings, its marks beside the host's decal.
            EXPECT_FALSE(scene_.GetOcean()->GetWakeManager()->GetDisturbances().empty());
            EXPECT_GE(scene_.GetOcean()->GetDecalManager()->GetDecals().size(), 2u);
            sameOcean = false;
            break;
        case Step::RemoveDecal:
            scene_.GetOcean()->RemoveDecal(decal_);
            decal_ = nullptr;
            break;
        case Step::DeleteWakeSource:
            rotor_.reset();
            break;
        case Step::DeleteOcean:
            scene_.DestroyOcean();
            break;
        case Step::DeleteEnvironment:
            scene_.DestroyEnvironment();
            break;
        }
    }
    EXPECT_EQ(results, order.initializeResults);
    const bool refused = std::find(results.begin(), results.end(), OCEANS_EXIST) != results.end();
    EXPECT_EQ(messages.DebugContains(kOceansExist), refused) << messages.DebugText();
}

using S = Step;

INSTANTIATE_TEST_SUITE_P(
    Orders, EnvironmentLifetimeTest,
    testing::Values(
        // The README's start, Initialize again, a frame, the README's end:
        // refused, and the ocean draws on as it did.
        Order{"InitializeAgainUnderAnOcean",
              {S::Start, S::Frame, S::Frame, S::Initialize, S::Frame, S::DeleteOcean, S::DeleteEnvironment},
              {OCEANS_EXIST}},
        // Refused before it can fail: the earlier success stands.
        Order{"FailingInitializeUnderAnOcean",
              {S::Start, S::Frame, S::Frame, S::InitializeWithoutLoader, S::Frame, S::DeleteOcean,
               S::DeleteEnvironment},
              {OCEANS_EXIST}},
        Order{"InitializeTwiceThenAnOcean",
              {S::Start, S::DeleteOcean, S::Initialize, S::Initialize, S::CreateOcean, S::Frame, S::DeleteOcean,
               S::DeleteEnvironment},
              {SUCCEEDED, SUCCEEDED}},
        Order{"InitializeAgainOnceTheOceanIsGone",
              {S::Start, S::Frame, S::DeleteOcean, S::Frame, S::Initialize, S::CreateOcean, S::Frame,
               S::DeleteOcean, S::DeleteEnvironment},
              {SUCCEEDED}},
        Order{"InitializeAfterAFailedOne",
              {S::Start, S::DeleteOcean, S::InitializeWithoutLoader, S::CreateOcean, S::Initialize, S::CreateOcean,
               S::Frame, S::DeleteOcean, S::DeleteEnvironment},
              {NULL_RESOURCE_LOADER, SUCCEEDED}},
        // The ocean outlives its environment: it draws nothing more, and
        // goes without touching what went with the environment.
        Order{"EnvironmentDeletedBeforeItsOcean",
              {S::Start, S::Frame, S::DeleteEnvironment, S::Frame, S::DeleteOcean},
              {}},
        // Its wake source and decals went with the environment's parts: the
        // host's removal and deletion after that touch nothing.
        Order{"EnvironmentDeletedBeforeItsWakeSourceAndDecal",
              {S::Start, S::WakeSourceAndDecal, S::Frame, S::DeleteEnvironment, S::RemoveDecal, S::Frame,
               S::DeleteWakeSource, S::DeleteOcean},
              {}},
        Order{"OceanDeletedBeforeItsWakeSource",
              {S::Start, S::WakeSourceAndDecal, S::Frame, S::RemoveDecal, S::DeleteOcean, S::DeleteWakeSource,
               S::DeleteEnvironment},
              {}},
        Order{"HeightsOnAnotherThreadThenTheOceanDeleted",
              {S::Start, S::Frame, S::HeightsOnAnotherThread, S::Frame, S::DeleteOcean, S::DeleteEnvironment},
              {}}),
    [](const testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

} // namespace
