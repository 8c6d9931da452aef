// The façade's cloud calls on real decks, over the recording back-end: the
// objects pass draws the enabled decks back to front, a deck switched off
// fades out over the frames of its fade time, the decks drift with the wind
// that blew while the time passed, coverage combines the decks at the camera,
// and precipitation settings reach the stream's manager from the conditions
// and from the deck above the camera.
#include "support/AtmosphereFolder.h"
#include "support/FakePrecipitationManager.h"
#include "support/FakeSky.h"
#include "support/TestCloudLayer.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/WindVolume.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Welkara::Atmosphere;
using Welkara::Vector3;
using WelkaraTest::TestCloudLayer;
namespace Precipitation = Welkara::PrecipitationType;

class SteppedTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 1000;
};

// A deck that notes its pass-1 draws in a log shared by the decks.
class LoggingDeck : public TestCloudLayer {
public:
    LoggingDeck(const Welkara::FrameContext* context, std::vector<std::string>& log, const char* name)
        : TestCloudLayer(context), log_(log), name_(name)
    {
    }
    bool DrawPass(const Welkara::CloudPass& pass) override
    {
        if (pass.pass == 1) log_.push_back(name_);
        return TestCloudLayer::DrawPass(pass);
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class AtmosphereCloudsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Welkara::Configuration::Clear();
        WelkaraTest::UseFakeSky(true);
        WelkaraTest::UseFakePrecipitation(true);
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Atmosphere::kOk);
        WelkaraTest::UseFakeSky(false);
        WelkaraTest::UseFakePrecipitation(false);
        atmosphere_.GetConditions()->SetMillisecondTimer(&timer_);
        LookUpFrom(0.0);
    }

    void LookUpFrom(double altitude)
    {
        Welkara::Camera* camera = atmosphere_.GetDefaultStream()->GetCamera();
        camera->LookAt(Vector3(0, altitude, 0), Vector3(0, altitude + 1, 0), Vector3(0, 0, -1));
        camera->SetPerspective(1.0, 100000.0, 1.5, 1.5, 0.0f, 1.0f, false);
    }
    // A deck over the camera with one cloud covering it.
    LoggingDeck* AddDeck(const char* name, double base, double thickness, double density = 0.5)
    {
        auto* deck = new LoggingDeck(atmosphere_.GetFrameContext(), log_, name);
        deck->SetThickness(thickness);
        deck->SetDensity(density);
        deck->SetBaseAltitude(base, false, nullptr);
        deck->seeds = {{Vector3(0, 0, 0), Vector3(1000, thickness, 1000), 0.5}};
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
        atmosphere_.GetConditions()->AddCloudLayer(deck);
        return deck;
    }
    void Frame(unsigned stepMs = 100)
    {
        timer_.now += stepMs;
        ASSERT_TRUE(atmosphere_.DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
        ASSERT_TRUE(atmosphere_.DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
    }
    WelkaraTest::FakePrecipitationManager* Manager()
    {
        return static_cast<WelkaraTest::FakePrecipitationManager*>(
            atmosphere_.GetDefaultStream()->GetPrecipitationManager());
    }

    WelkaraTest::AtmosphereFolder folder_{"# empty\n", true};
    SteppedTimer timer_;
    std::vector<std::string> log_;
    Atmosphere atmosphere_;
};

TEST_F(AtmosphereCloudsTest, TheObjectsPassDrawsTheEnabledDecksFarthestFirst)
{
    AddDeck("low", 1000, 700);
    AddDeck("high", 5000, 500);
    LoggingDeck* off = AddDeck("off", 3000, 500);
    off->SetEnabled(false, 0, nullptr, false);
    Frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"high", "low"}));

    log_.clear();
    LookUpFrom(4600);
    Frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"low", "high"}));
}

TEST_F(AtmosphereCloudsTest, ADeckSwitchedOffFadesOutOverItsFadeTime)
{
    LoggingDeck* deck = AddDeck("deck", 1000, 700);
    Frame();
    deck->SetEnabled(false, 1000, nullptr, true);
    WelkaraTest::BoxCloud* cloud = deck->CloudAt(0, nullptr);
    std::vector<double> fades;
    for (int frame = 0; frame < 6; ++frame) {
        cloud->queued = 0;
        Frame(250);
        fades.push_back(cloud->queued ? cloud->fade : -1.0);
    }
    // Counted from the first frame after the switch; hidden once it reaches 0.
    EXPECT_EQ(fades, (std::vector<double>{1.0, 0.75, 0.5, 0.25, -1.0, -1.0}));
    EXPECT_FALSE(deck->IsEnabledFor(nullptr));
}

TEST_F(AtmosphereCloudsTest, ACatchUpBetweenFramesDriftsTheDecksWithTheWindThatBlewUntilThen)
{
    LoggingDeck* deck = AddDeck("deck", 1000, 700);
    const auto blow = [this](double speed, double direction) {
        Welkara::WindVolume wind;
        wind.SetMinAltitude(0.0);
        wind.SetMaxAltitude(100000.0);
        wind.SetWindSpeed(speed);
        wind.SetDirection(direction);
        atmosphere_.GetConditions()->RemoveAllWindVolumes();
        atmosphere_.GetConditions()->AddWindVolume(wind);
    };
    const Vector3 start = deck->CloudAt(0, nullptr)->worldPosition;
    // No sky pass has come yet: the first reading of the clock starts the
    // count, moving nothing.
    blow(10.0, 0.0);
    atmosphere_.CatchUpWindDrift();
    timer_.now += 2000;
    atmosphere_.CatchUpWindDrift();
    blow(4.0, 90.0);
    Frame(500);
    // 2 s toward +z at 10 m/s, then 0.5 s toward -x at 4 m/s; a frame alone
    // would have taken the whole 2.5 s at the wind it found.
    const Vector3 moved = deck->CloudAt(0, nullptr)->worldPosition - start;
    EXPECT_NEAR(moved.x, -2.0, 1e-6);
    EXPECT_NEAR(moved.z, 20.0, 1e-6);
}

TEST_F(AtmosphereCloudsTest, CoverageCombinesTheDecksAtTheCamera)
{
    AddDeck("low", 1000, 700, 0.5);
    AddDeck("high", 5000, 500, 0.5);
    Frame();
    EXPECT_DOUBLE_EQ(atmosphere_.GetCloudCoverage(nullptr, nullptr), 0.75);
    LookUpFrom(1350);
    Frame();
    EXPECT_DOUBLE_EQ(atmosphere_.GetCloudCoverage(nullptr, nullptr), 1.0 - 0.75 * 0.5);
    LookUpFrom(3000);
    Frame();
    EXPECT_DOUBLE_EQ(atmosphere_.GetCloudCoverage(nullptr, nullptr), 0.5);
    LookUpFrom(9000);
    Frame();
    EXPECT_DOUBLE_EQ(atmosphere_.GetCloudCoverage(nullptr, nullptr), 0.0);
}

TEST_F(AtmosphereCloudsTest, PrecipitationReachesTheStreamsManager)
{
    ASSERT_NE(Manager(), nullptr);
    atmosphere_.GetConditions()->SetPrecipitation(Precipitation::DrySnow, 2.5, 10, 20, true, nullptr);
    EXPECT_EQ(Manager()->calls, (std::vector<std::string>{"SetPrecipitation(2, 2.5, 10, 20, 1)"}));

    // The deck above the camera hands over its own, faded by the deck.
    LoggingDeck* deck = AddDeck("rain", 1000, 700);
    deck->SetPrecipitation(Precipitation::Rain, 4.0, 30, 40, false);
    Manager()->calls.clear();
    Frame();
    EXPECT_EQ(Manager()->calls, (std::vector<std::string>{"SetIntensity(1, 4)", "SetEffectRange(1, 30, 40, 0)"}));

    // The hand-over comes before the frame's fade step, so it carries the
    // fade of the frame before.
    deck->SetEnabled(false, 1000, nullptr, true);
    Frame();
    Frame(500);
    Manager()->calls.clear();
    Frame();
    EXPECT_EQ(Manager()->calls, (std::vector<std::string>{"SetIntensity(1, 2)", "SetEffectRange(1, 30, 40, 0)"}));

    // Not from a deck that is not over the camera.
    LookUpFrom(2000);
    Manager()->calls.clear();
    Frame();
    EXPECT_TRUE(Manager()->calls.empty());
}

} // namespace
