// The tour on the scene's own clock, driven faster than real time: its 45
// steps in order and on time, looping; what the steps set up; pausing,
// skipping and running without water. Decks are the sky's test decks, made
// for every type, so their settings can be read back.
#include "base/DemoClock.h"
#include "base/SceneFlags.h"
#include "models/CruiseShip.h"
#include "scene/TourSteps.h"
#include "scene/WindConversion.h"
#include "support/HeadlessScene.h"
#include "support/RecordingDeck.h"

#include <Marova/Environment.h>
#include <Marova/Vector3.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/MillisecondTimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kTick = 50; // ms of the scene's clock per tour tick

class TourTest : public ::testing::Test {
protected:
    void Open(bool withOcean = true)
    {
        HeadlessOptions options;
        options.runTour = true;
        options.clock = [this] { return now; };
        options.withOcean = withOcean;
        std::string error;
        ASSERT_TRUE(view.Open(160, 120, error, options)) << error;
    }

    Environment& Scene() { return view.Scene(); }

    // Ticks until the step fires (or the clock has run for the limit);
    // whether it fired.
    bool RunTo(int step, double limitSeconds = 400.0)
    {
        const std::uint32_t end = now + static_cast<std::uint32_t>(limitSeconds * 1000.0);
        while (now < end) {
            now += kTick;
            if (Scene().AdvanceTour() && Scene().GetTourStep() == step)
                return true;
        }
        return false;
    }

    // Ticks for the given time without expecting a step.
    void Wait(double seconds)
    {
        const std::uint32_t end = now + static_cast<std::uint32_t>(seconds * 1000.0);
        while (now < end) {
            now += kTick;
            Scene().AdvanceTour();
        }
    }

    // Step 24 follows step 23's flight, which lasts as long as its path: the
    // step's own time lies over an hour ahead. Leaving the interactive mode
    // during the flight builds the tour's decks anew, so step 24 waits for
    // them once the path has ended; `interrupt` comes during that wait.
    // Whether step 24 fires once its decks are grown.
    bool FiresAfterAnInterruptedWait(const std::function<void()>& interrupt)
    {
        struct Release {
            ~Release() { RecordingDeck::HoldGrowth(false); }
        } release;
        // Up to the flight the decks grow as the steps ask for them; then
        // on the worker, held there.
        if (!RunTo(23))
            return false;
        RecordingDeck::HoldGrowth(true);
        Scene().Growth().StartWorker();
        Scene().SetInteractiveMode(true);
        Scene().SetInteractiveMode(false);
        Wait(TourStepMilliseconds(23) / 1000.0 + 1.0);
        EXPECT_EQ(Scene().GetTourStep(), 23);
        EXPECT_FALSE(Scene().HasCameraPath());

        interrupt();
        RecordingDeck::HoldGrowth(false);
        // Each tick asks for the decks the worker grows meanwhile; the
        // ticks' 50 s stay far short of the step's own time.
        for (int tries = 0; tries < 1000; ++tries) {
            now += kTick;
            if (Scene().AdvanceTour())
                return Scene().GetTourStep() == 24;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    double WindSpeed()
    {
        double heading = 0.0, speed = 0.0;
        Scene().GetWind(heading, speed);
        return speed;
    }

    Welkara::AtmosphericConditions& Conditions() { return *Scene().GetAtmosphere()->GetConditions(); }

    RecordingDecks decks;
    std::uint32_t now = 5000000;
    HeadlessScene view;
};

// Seconds each step lasts; 0 for the steps that last as long as their path.
const double kDurations[45] = {2, 0.6, 4, 0.5, 17, 1, 5, 3, 0.5, 6, 0.5, 5, 0.5, 5, 0.5, 15, 1, 0, 2, 7, 1, 5, 0, 0,
    2, 18, 13, 2, 5, 0, 2, 10, 2, 5, 5, 5, 10, 17, 15, 10, 5, 10, 2, 4, 2};

TEST_F(TourTest, RunsItsStepsInOrderAndOnTimeThenStartsAgain)
{
    Open();
    std::vector<std::pair<int, std::uint32_t>> fired;
    bool pathAfter[46] = {};
    while (fired.size() < 47 && now < 5000000 + 700000) {
        now += kTick;
        if (Scene().AdvanceTour()) {
            fired.push_back({Scene().GetTourStep(), now});
            pathAfter[fired.back().first] = Scene().HasCameraPath();
        }
    }
    ASSERT_EQ(fired.size(), 47u);
    for (std::size_t i = 0; i < fired.size(); ++i)
        EXPECT_EQ(fired[i].first, static_cast<int>(i % 45) + 1) << i;

    for (int step = 1; step <= 45; ++step) {
        const double lasted = (fired[step].second - fired[step - 1].second) / 1000.0;
        if (kDurations[step - 1] > 0) {
            EXPECT_GE(lasted, kDurations[step - 1]) << "step " << step;
            EXPECT_LE(lasted, kDurations[step - 1] + kTick / 1000.0 + 1e-9) << "step " << step;
        } else {
            // A path step ends with its path, some 18 to 29 s of flight.
            EXPECT_GT(lasted, 15.0) << "step " << step;
            EXPECT_LT(lasted, 32.0) << "step " << step;
        }
        // What the step's length says, a flight's too, on the tick it ends.
        const double expected = TourStepMilliseconds(step) / 1000.0;
        EXPECT_GE(lasted, expected - 1e-9) << "step " << step;
        EXPECT_LE(lasted, expected + kTick / 1000.0 + 1e-9) << "step " << step;
    }
    // A path that has ended is gone; only path steps start one.
    for (int step = 1; step <= 45; ++step)
        EXPECT_EQ(pathAfter[step], kDurations[step - 1] == 0) << "step " << step;
    // One loop takes some five minutes.
    const double loop = (fired[45].second - fired[0].second) / 1000.0;
    EXPECT_GT(loop, 290.0);
    EXPECT_LT(loop, 330.0);
}

// The captions in the order the steps set them; the steps between keep the
// last one.
const struct {
    int step;
    const char* caption;
} kCaptions[] = {
    {5, "Welkara: real-time skies and 3D clouds."},
    {7, "Marova: GPGPU-accelerated 3D water waves."},
    {8, "FFT-powered JONSWAP and Pierson-Moskowitz waves."},
    {10, "Sea state 2, low swells"},
    {12, "Sea state 4, moderate swell"},
    {14, "Sea state 6, rough swell"},
    {16, "Sea state 9, confused seas"},
    {18, "Marova and Welkara work together."},
    {20, "Specular highlights from the sun"},
    {22, "Procedural 3D cumulus clouds with shadows."},
    {23, "Clouds are truly 3D."},
    {24, "Volumetric ray-casted clouds also available!"},
    {26, "Ship wakes with 3D waves and prop wash"},
    {27, "Rotor wash effects"},
    {29, "Overcast cloud deck"},
    {30, "Overcast decks also have thickness, scud, and in-cloud effects."},
    {32, "Planar and cube map reflections."},
    {34, "Welkara simulates any time and place. 7:00 AM."},
    {35, "Noon."},
    {36, "7:30 PM."},
    {37, "12:30 AM. Accurate star and moon positions."},
    {38, "Fast, accurate ocean height queries."},
    {39, "A cumulonimbus thunderhead at day."},
    {40, "Lightning illuminates the cloud at night."},
    {41, "Click on our logo to visit our website..."},
    {42, "Or click the eye icon to interact with Welkara and Marova!"},
    {44, ""},
};

TEST_F(TourTest, EachStepShowsItsCaptionInTheTourOrder)
{
    Open();
    std::string expected;
    std::size_t next = 0;
    for (int step = 1; step <= 45; ++step) {
        ASSERT_TRUE(RunTo(step)) << step;
        if (next < std::size(kCaptions) && kCaptions[next].step == step)
            expected = kCaptions[next++].caption;
        EXPECT_EQ(Scene().GetCaption(), expected) << "step " << step;
    }
}

TEST_F(TourTest, StepsSetUpCaptionsFadesTimeWindDecksAndObjects)
{
    Open();
    Welkara::CloudLayer* cumulus = Scene().GetTourCumulus();
    Welkara::CloudLayer* thunderhead = Scene().GetTourCumulonimbus();
    Welkara::CloudLayer* stratocumulus = Scene().GetTourStratocumulus();
    Welkara::CloudLayer* overcast = Scene().GetTourOvercast();
    ASSERT_TRUE(cumulus && thunderhead && stratocumulus && overcast && Scene().GetTourStratus());
    // The tour's decks as the tour builds them.
    auto* thunder = static_cast<RecordingDeck*>(thunderhead);
    EXPECT_EQ(thunder->ListenerCount(), 1u);
    EXPECT_DOUBLE_EQ(thunder->spinRate, 0.2);
    EXPECT_EQ(thunder->optionFlag, 0);
    EXPECT_FALSE(thunder->GetWrapAroundCamera());
    EXPECT_DOUBLE_EQ(cumulus->alpha, 0.6);
    EXPECT_TRUE(cumulus->fadeEdges);
    EXPECT_DOUBLE_EQ(cumulus->GetBaseAltitude(nullptr), 1200.0);
    EXPECT_DOUBLE_EQ(overcast->GetBaseAltitude(nullptr), 1800.0);
    EXPECT_DOUBLE_EQ(cumulus->GetDensity(), 0.7);
    EXPECT_TRUE(cumulus->IsEnabledFor(nullptr));
    EXPECT_FALSE(stratocumulus->IsEnabledFor(nullptr));

    ASSERT_TRUE(RunTo(1));
    EXPECT_TRUE(g_splashMode);
    GLButton* logo = Scene().Buttons().At(4);
    EXPECT_TRUE(logo->visible && logo->lit);
    EXPECT_EQ(logo->x, 80 - 350);
    Wait(0.25);
    EXPECT_NEAR(Scene().GetFadeAlpha(), 0.5, 0.06);
    // A fade to black ends at the last opacity a tick gave it.
    ASSERT_TRUE(RunTo(2));
    Wait(0.55);
    EXPECT_NEAR(Scene().GetFadeAlpha(), 0.9, 1e-9);

    // The opening: dawn running 500 times faster than real time.
    ASSERT_TRUE(RunTo(5));
    EXPECT_STREQ(Scene().GetCaption(), "Welkara: real-time skies and 3D clouds.");
    EXPECT_FALSE(g_splashMode);
    EXPECT_DOUBLE_EQ(WindSpeed(), 1.0);
    EXPECT_DOUBLE_EQ(Scene().Camera().yaw, 103.0);
    EXPECT_DOUBLE_EQ(Scene().Camera().y, 818.0);
    EXPECT_DOUBLE_EQ(cumulus->GetBaseAltitude(nullptr), 2500.0);
    EXPECT_TRUE(Scene().GetOcean() && !g_drawOcean);
    EXPECT_EQ(Conditions().GetTime().GetYear(), 2006);
    Wait(2.0);
    const Welkara::LocalTime& dawn = Conditions().GetTime();
    EXPECT_EQ(dawn.GetHour(), 6);
    EXPECT_EQ(dawn.GetMinute(), 16);
    EXPECT_NEAR(dawn.GetSeconds(), 40.0, 1.0);

    // The water: a fixed time again.
    ASSERT_TRUE(RunTo(7));
    EXPECT_DOUBLE_EQ(WindSpeed(), 15.0);
    Wait(3.0);
    EXPECT_EQ(Conditions().GetTime().GetHour(), 7);
    EXPECT_EQ(Conditions().GetTime().GetMinute(), 0);
    EXPECT_TRUE(g_drawOcean);

    // The storm: sea state 9. The wind it raised is the world's, and the
    // sky's clouds go with it.
    ASSERT_TRUE(RunTo(16));
    EXPECT_TRUE(Scene().GetOceanEnvironment()->IsConfusedSea());
    double heading = 0, speed = 0, skyHeading = 0, skySpeed = 0, seaDirection = 0, seaSpeed = 0, fetch = 0;
    Scene().GetWind(heading, speed);
    Conditions().GetWindAtAltitude(skySpeed, skyHeading, 100.0);
    Scene().GetOceanEnvironment()->GetWind(Marova::Vector3(0, 0, 0), seaSpeed, seaDirection, fetch);
    EXPECT_GT(speed, 20.0);
    EXPECT_DOUBLE_EQ(skySpeed, speed);
    EXPECT_DOUBLE_EQ(seaSpeed, speed);
    EXPECT_DOUBLE_EQ(skyHeading, heading);
    EXPECT_NEAR(HeadingFromSea(seaDirection), heading, 1e-9);
    EXPECT_DOUBLE_EQ(Scene().GetVisibility(), 10000.0);
    EXPECT_TRUE(thunderhead->IsEnabledFor(nullptr));
    double east = 0, south = 0;
    thunderhead->GetLayerPosition(&east, &south, nullptr);
    EXPECT_DOUBLE_EQ(east, 50000.0);
    EXPECT_DOUBLE_EQ(south, -80000.0);
    EXPECT_TRUE(g_lightningFlashesAllowed);

    ASSERT_TRUE(RunTo(18));
    EXPECT_TRUE(Scene().IsFollowingPath());
    EXPECT_TRUE(Scene().HasCameraPath());
    EXPECT_FALSE(g_lightningFlashesAllowed);
    EXPECT_FALSE(thunderhead->IsEnabledFor(nullptr));
    Wait(5.0);
    // The camera flies along path A, between its first and last points.
    EXPECT_GT(Scene().Camera().x, 52518.0);
    EXPECT_LT(Scene().Camera().x, 62483.0);

    ASSERT_TRUE(RunTo(22));
    EXPECT_DOUBLE_EQ(WindSpeed(), 60.0);
    EXPECT_FALSE(Scene().IsFollowingPath());
    ASSERT_TRUE(RunTo(24));
    EXPECT_TRUE(stratocumulus->IsEnabledFor(nullptr));
    EXPECT_FALSE(cumulus->IsEnabledFor(nullptr));
    ASSERT_TRUE(RunTo(26));
    EXPECT_TRUE(Scene().GetCruiseShip()->IsVisible());
    ASSERT_TRUE(RunTo(29));
    EXPECT_TRUE(overcast->IsEnabledFor(nullptr));

    ASSERT_TRUE(RunTo(37));
    EXPECT_EQ(Conditions().GetTime().GetDay(), 15);
    EXPECT_EQ(Conditions().GetTime().GetHour(), 0);
    EXPECT_EQ(Conditions().GetTime().GetMinute(), 30);

    // Breaking waves go off for the buoy and come back with the water.
    ASSERT_TRUE(RunTo(38));
    EXPECT_FLOAT_EQ(Scene().GetOceanEnvironment()->GetBreakingWavesParameters().amplitude, 0.0f);
    EXPECT_FLOAT_EQ(g_breakingWaves.Get().amplitude, 10.0f);

    ASSERT_TRUE(RunTo(44));
    EXPECT_TRUE(g_splashMode);
    EXPECT_STREQ(Scene().GetCaption(), "");
    EXPECT_TRUE(Scene().Buttons().At(6)->visible);

    // The second time round the opening wind blows the other way, and so
    // does the clouds' wind.
    ASSERT_TRUE(RunTo(1));
    EXPECT_FALSE(Scene().Buttons().At(6)->visible);
    EXPECT_TRUE(logo->visible);
    ASSERT_TRUE(RunTo(5));
    EXPECT_DOUBLE_EQ(WindSpeed(), -1.0);
    ASSERT_TRUE(RunTo(7));
    EXPECT_FLOAT_EQ(Scene().GetOceanEnvironment()->GetBreakingWavesParameters().amplitude, 10.0f);
    ASSERT_TRUE(RunTo(22));
    EXPECT_DOUBLE_EQ(WindSpeed(), -60.0);
}

TEST_F(TourTest, EachDeckIsGrownWhenAStepFirstNeedsItAndNotChangedBefore)
{
    Open();
    struct TourDeck {
        Welkara::CloudLayer* deck;
        int firstStep; // the first step that shows, hides or changes it
    };
    const TourDeck tour[] = {{Scene().GetTourCumulus(), 5}, {Scene().GetTourCumulonimbus(), 5},
        {Scene().GetTourStratus(), 16}, {Scene().GetTourStratocumulus(), 22}, {Scene().GetTourOvercast(), 29},
        {Scene().GetTourUpperOvercast(), 30}};
    // Made and set up, but only the cirrus is in the sky yet.
    EXPECT_EQ(Conditions().GetCloudLayers().size(), 1u);
    for (const TourDeck& entry : tour) {
        ASSERT_NE(entry.deck, nullptr);
        EXPECT_EQ(entry.deck->GetHandle(), 0);
        static_cast<RecordingDeck*>(entry.deck)->changesBeforeHandedOver = 0;
    }
    for (int step = 1; step <= 45; ++step) {
        ASSERT_TRUE(RunTo(step)) << step;
        for (const TourDeck& entry : tour)
            EXPECT_EQ(entry.deck->GetHandle() != 0, step >= entry.firstStep)
                << "step " << step << ", deck of type " << entry.deck->GetType();
    }
    // The tour changed each only once the sky had it: growing on a worker,
    // a deck is not to be touched.
    for (const TourDeck& entry : tour)
        EXPECT_EQ(static_cast<RecordingDeck*>(entry.deck)->changesBeforeHandedOver, 0) << entry.deck->GetType();
    EXPECT_EQ(Scene().Growth().Pending(), 0);
}

TEST_F(TourTest, AStepWaitingForItsDecksHoldsTheScenesClock)
{
    // The opening's decks grow on the worker, held there as on a slow
    // machine; the tour waits for them at step 5.
    Open();
    struct Release {
        ~Release() { RecordingDeck::HoldGrowth(false); }
    } release;
    RecordingDeck::HoldGrowth(true);
    Scene().Growth().StartWorker();
    auto reading = [&] { return Conditions().GetMillisecondTimer()->GetMilliseconds(); };
    ASSERT_TRUE(RunTo(4));
    const std::uint32_t fourth = reading();
    const double scene = DemoClock();
    Wait(5.0);
    EXPECT_EQ(Scene().GetTourStep(), 4);
    // The wait is no part of the scene's time: it stood still from step 5's
    // due time on, for the sky, the sea and the models alike.
    EXPECT_EQ(reading() - fourth, 550u);
    EXPECT_NEAR(DemoClock() - scene, 0.55, 1e-9);

    RecordingDeck::HoldGrowth(false);
    // A deck is grown a moment before the worker hands it over: the ticks
    // ask until the step fires, the scene's clock held meanwhile.
    bool fired = false;
    for (int tries = 0; tries < 1000 && !fired; ++tries) {
        now += kTick;
        fired = Scene().AdvanceTour();
        if (!fired)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fired);
    EXPECT_EQ(Scene().GetTourStep(), 5);
    // Step 5 fired at the time it was due, and its scene goes on from there.
    EXPECT_EQ(reading() - fourth, 550u);
    Wait(1.0);
    EXPECT_NEAR(DemoClock() - scene, 1.55, 1e-9);
}

TEST_F(TourTest, TheInteractiveModeTakesTheScenesClockBackFromAWaitingStep)
{
    Open();
    struct Release {
        ~Release() { RecordingDeck::HoldGrowth(false); }
    } release;
    RecordingDeck::HoldGrowth(true);
    Scene().Growth().StartWorker();
    ASSERT_TRUE(RunTo(4));
    Wait(2.0);
    const double held = DemoClock();
    Scene().SetInteractiveMode(true);
    Wait(1.0);
    EXPECT_NEAR(DemoClock() - held, 1.0, 1e-9);
}

TEST_F(TourTest, AStepWaitingAfterAFlightFiresOnceAPauseHasComeBetween)
{
    Open();
    EXPECT_TRUE(FiresAfterAnInterruptedWait([this] {
        Scene().SetPaused(true);
        Wait(1.0);
        Scene().SetPaused(false);
    }));
}

TEST_F(TourTest, AStepWaitingAfterAFlightFiresOnceTheInteractiveModeHasComeBetween)
{
    Open();
    EXPECT_TRUE(FiresAfterAnInterruptedWait([this] {
        Scene().SetInteractiveMode(true);
        Wait(1.0);
        Scene().SetInteractiveMode(false);
    }));
}

TEST_F(TourTest, PauseFreezesTheTourWithABreezeAndResumeGivesTheWindBack)
{
    Open();
    ASSERT_TRUE(RunTo(5));
    Wait(1.0);
    EXPECT_DOUBLE_EQ(WindSpeed(), 1.0);
    GLButton* pause = Scene().Buttons().At(1);
    GLButton* resume = Scene().Buttons().At(2);
    for (int round = 0; round < 2; ++round) {
        Scene().SetPaused(true);
        EXPECT_FALSE(pause->visible);
        EXPECT_TRUE(resume->visible);
        EXPECT_DOUBLE_EQ(WindSpeed(), 5.0);
        // A second pause (a quick second click) keeps the wind to go back to.
        Scene().SetPaused(true);
        const CameraPose before = Scene().Camera();
        for (int tick = 0; tick < 1000; ++tick) {
            now += kTick;
            EXPECT_FALSE(Scene().AdvanceTour());
        }
        EXPECT_EQ(Scene().GetTourStep(), 5);
        EXPECT_DOUBLE_EQ(Scene().Camera().x, before.x);
        Scene().SetPaused(false);
        EXPECT_TRUE(pause->visible);
        EXPECT_FALSE(resume->visible);
        EXPECT_DOUBLE_EQ(WindSpeed(), 1.0);
    }
    // The step's time ran out while paused: the next step comes at once.
    now += kTick;
    EXPECT_TRUE(Scene().AdvanceTour());
    EXPECT_EQ(Scene().GetTourStep(), 6);
}

TEST_F(TourTest, SkipEndsAPathAndAFadeAtOnce)
{
    Open();
    ASSERT_TRUE(RunTo(18));
    Wait(0.5);
    ASSERT_TRUE(Scene().HasCameraPath());
    EXPECT_GT(Scene().GetFadeAlpha(), 0.3);
    Scene().OnKeyUp('A');
    EXPECT_FALSE(Scene().HasCameraPath());
    EXPECT_DOUBLE_EQ(Scene().GetFadeAlpha(), 0.0);
    EXPECT_TRUE(Scene().IsFollowingPath());
    now += kTick;
    EXPECT_TRUE(Scene().AdvanceTour());
    EXPECT_EQ(Scene().GetTourStep(), 19);
    // A fade-out skipped over ends too.
    Wait(0.5);
    Scene().OnKeyUp('A');
    now += kTick;
    EXPECT_TRUE(Scene().AdvanceTour());
    EXPECT_EQ(Scene().GetTourStep(), 20);
    now += kTick;
    Scene().AdvanceTour();
    EXPECT_LT(Scene().GetFadeAlpha(), 1.0);

    // T hides the terrain, F the frame rate.
    const bool terrain = g_drawTerrain;
    const bool frameRate = Scene().GetShowFrameRate();
    Scene().OnKeyUp('T');
    Scene().OnKeyUp('F');
    EXPECT_NE(g_drawTerrain, terrain);
    EXPECT_NE(Scene().GetShowFrameRate(), frameRate);
}

TEST_F(TourTest, InteractiveModeEnteredInTheFastOpeningShowsTwoInTheAfternoon)
{
    Open();
    ASSERT_TRUE(RunTo(5));
    Wait(3.0);
    Scene().SetInteractiveMode(true);
    Wait(10.0);
    // Time passes on at its real pace from 2 pm.
    const Welkara::LocalTime& time = Conditions().GetTime();
    EXPECT_EQ(time.GetHour(), 14);
    EXPECT_EQ(time.GetMinute(), 0);
}

TEST_F(TourTest, TheSkysClockFollowsTheScenesAndNeverJumps)
{
    // Whatever reads the sky's clock (the clouds' drift on the wind, their
    // growth and fades, lightning, the time passing) moves with the scene's
    // clock alone, so two runs on one clock draw the same pictures; and a
    // change of pace never turns it back, which the sky would take for 49
    // days of wind.
    Open();
    Welkara::MillisecondTimer* clock = Conditions().GetMillisecondTimer();
    auto reading = [&] { return Conditions().GetMillisecondTimer()->GetMilliseconds(); };
    std::uint32_t before = reading();
    ASSERT_TRUE(RunTo(5));
    EXPECT_LT(reading() - before, 20000u) << "before the opening: the scene's pace";
    before = reading();
    Wait(2.0);
    EXPECT_EQ(reading() - before, 2000u * 500u) << "the opening: 500 times faster";
    before = reading();
    ASSERT_TRUE(RunTo(7));
    const std::uint32_t stepped = reading() - before;
    EXPECT_LE(stepped, 18000u * 500u) << "back by " << (before - reading());
    before = reading();
    Wait(3.0);
    EXPECT_EQ(reading() - before, 3000u);
    ASSERT_TRUE(RunTo(22));
    Scene().SetInteractiveMode(true);
    before = reading();
    Wait(4.0);
    EXPECT_EQ(reading() - before, 4000u);
    EXPECT_EQ(Conditions().GetMillisecondTimer(), clock) << "one clock throughout";
}

TEST_F(TourTest, WithoutWaterTheWaterStepsPassOnTheNextTick)
{
    Open(false);
    ASSERT_FALSE(Scene().GetOcean());
    ASSERT_TRUE(RunTo(6));
    for (int step = 7; step <= 22; ++step) {
        now += kTick;
        ASSERT_TRUE(Scene().AdvanceTour()) << step;
        EXPECT_EQ(Scene().GetTourStep(), step);
    }
    // Step 22 needs no water: it takes its 5 s.
    now += kTick;
    EXPECT_FALSE(Scene().AdvanceTour());
    ASSERT_TRUE(RunTo(26, 60.0));
    now += kTick;
    EXPECT_TRUE(Scene().AdvanceTour());
    EXPECT_EQ(Scene().GetTourStep(), 27);
}

} // namespace
