// The wake manager on its own: circular-wave heights, ageing, the spray queue
// and its emission, visible lists and their per-camera store.
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include <Marova/Configuration.h>

#include "wakes/CircularWave.h"
#include "base/ContextDataMap.h"
#include "particles/ParticleSystem.h"
#include "grid/ProjectedGrid.h"
#include "wakes/WakeManager.h"
#include "environment/SeaFrameAt.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace Marova;
using MarovaTest::InitializedEnvironment;

namespace {

// Feeds rings and sprays to a real wake manager with hand-picked times, steps it with Update, and
// reads back the stored disturbances, the queue, the visible lists and the debug messages. Most
// ring tests add a circular wave, move the clock on and compare radius, amplitude or height with
// numbers worked out from the ring's speed. The clock is the time given to the last Update, so the
// order of adding and updating decides which rings wait, start or are refused. Configuration is
// shared by the whole process, so the tests that set keys put them back.
const double kSpreadTangent = std::tan(0.339815604975);
// The angle is twice the one above. The tangent, about 0.3536, turns a ring's speed into the
// growth of its radius; this cosine, about 0.7778, enters its wavelength.
const double kWavelengthCosine = std::cos(0.67963120995);

// The speed whose ring has the given wavelength (gravity 9.81, unit scale 1).
double SpeedForWavelength(double wavelength)
{
    // Solves wavelength = 2 pi (speed * cosine)^2 / g for the speed. A wavelength of 4 gives
    // sqrt(39.24 / 3.801), about 3.213.
    return std::sqrt(wavelength * 9.81 / (6.2831853 * kWavelengthCosine * kWavelengthCosine));
}

// Members are built in the order they are declared and destroyed in reverse, so the environment
// must stay first: the manager is constructed from it and has to be gone before it.
class WakeManagerTest : public ::testing::Test {
protected:
    WakeManagerTest() : environment(FLAT_ZUP), grid(false), wakes(environment.Get(), 1.0)
    {
        // The camera hangs 500 units up and looks straight down, so the up vector is y: z would be
        // parallel to the view. Anything above z = 500 lies behind it.
        camera = environment.SetDefaultCamera(
            MarovaTest::LookAlong(Vector3(0, 0, 500), Vector3(0, 0, -1), Vector3(0, 1, 0)),
            MarovaTest::Perspective(1.5, 1.0, 1.0, 100000.0));
        grid.Initialize(environment.Get(), JONSWAP, 64, 64);
        wakes.Initialize(&grid, Matrix3());
    }

    // EXPECT is used since ASSERT works only in functions that return void. The cast is unchecked
    // and holds because the tests calling this add nothing but circular waves. The wave is looked
    // up anew on each call, so the result stays right across updates.
    const CircularWave* OnlyWave() const
    {
        EXPECT_EQ(1u, wakes.GetDisturbances().size());
        return static_cast<const CircularWave*>(wakes.GetDisturbances().front());
    }

    // Samples the still-water plane z = 0. The grid has to be passed: with a null one the height
    // is zero everywhere.
    float HeightAt(double x, double y)
    {
        Vector3 normal;
        return wakes.GetHeight(Vector3(x, y, 0), &grid, normal, camera);
    }

    InitializedEnvironment environment;
    ProjectedGrid grid;
    WakeManager wakes;
    Camera* camera = nullptr;
};

// The crest is at the radius and the ring reaches half a wavelength to either side: 10 - 2 = 8 and
// 10 + 2 = 12.
TEST_F(WakeManagerTest, RingOfRadiusTenAndWavelengthFourRaisesOnlyEightToTwelveUnitsOut)
{
    const double speed = SpeedForWavelength(4.0);
    const double age = 2.0; // past the fade-in
    // Works back from the radius wanted at the update. The ring grows by 3.213 * 0.3536 = 1.136 a
    // second, so two seconds before 10 it must start at about 7.73.
    const double initialRadius = 10.0 - age * speed * kSpreadTangent;
    wakes.AddCircularWave(speed, Vector3(0, 0, 0), 0.0, Vector3(), initialRadius, 1.0 / 3.0, nullptr);
    wakes.Update(age, SeaFrameAt(*environment.Get(), camera), camera);
    // These settle the ring's size first, so that a failure further down points at the height
    // profile and not at the set-up.
    ASSERT_NEAR(4.0, OnlyWave()->wavelength, 1e-6);
    ASSERT_NEAR(10.0, OnlyWave()->radius, 1e-9);
    ASSERT_GT(OnlyWave()->amplitude, 0.0);

    // The tolerance is wide because the height is a float and the amplitude a double.
    EXPECT_NEAR(OnlyWave()->amplitude, HeightAt(10.0, 0.0), 1e-5); // on the crest
    // Other directions than the crest sample, to show that the ring is round and not a ridge along
    // x.
    EXPECT_GT(HeightAt(0.0, 8.5), 0.0f);
    EXPECT_GT(HeightAt(-11.5, 0.0), 0.0f);
    // Exact zeros, so the profile is cut off at its edges and does not trail away. 7.9 and 12.1
    // lie just 0.1 outside the band.
    for (double r : {0.0, 5.0, 7.9, 12.1, 20.0}) EXPECT_EQ(0.0f, HeightAt(r, 0.0)) << "at " << r;
}

TEST_F(WakeManagerTest, HeightNormalLeansAwayFromTheCrestAndNeedsAGrid)
{
    const double speed = SpeedForWavelength(4.0);
    // One second of growth is taken off the start, so the crest stands at 10 again when the update
    // comes at time 1.
    wakes.AddCircularWave(speed, Vector3(0, 0, 0), 0.0, Vector3(), 10.0 - speed * kSpreadTangent, 1.0 / 3.0,
                          nullptr);
    wakes.Update(1.0, SeaFrameAt(*environment.Get(), camera), camera);
    Vector3 normal;
    wakes.GetHeight(Vector3(10.5, 0, 0), &grid, normal, camera);
    EXPECT_GT(normal.x, 0.0);  // outer slope of the ring faces outwards
    EXPECT_NEAR(1.0, normal.Length(), 1e-9);

    // The sevens are a marker: with no grid the call returns zero and leaves the caller's normal
    // as it was. The point is on the crest, so the zero can come only from the missing grid.
    Vector3 untouched(7, 7, 7);
    EXPECT_EQ(0.0f, wakes.GetHeight(Vector3(10, 0, 0), nullptr, untouched, camera));
    EXPECT_EQ(7.0, untouched.x);
}

// The ring starts at time 10 with radius 0, so its age is t - 10: the radius is about 1.06 at t =
// 11 and 10.6 at t = 20. Its centre away from the origin must not affect this.
TEST_F(WakeManagerTest, ImpactRingTravelsOutwardsAtItsSpreadSpeedAndFades)
{
    const double speed = 3.0;
    wakes.AddCircularWave(speed, Vector3(5, 5, 0), 10.0, Vector3(), 0.0, 1.0 / 3.0, nullptr);
    // Higher than any amplitude expected here, so that the first comparison has something to beat.
    double lastAmplitude = 1e9;
    for (double t : {11.0, 12.0, 15.0, 20.0}) {
        wakes.Update(t, SeaFrameAt(*environment.Get(), camera), camera);
        EXPECT_NEAR((t - 10.0) * speed * kSpreadTangent, OnlyWave()->radius, 1e-9);
        EXPECT_LT(OnlyWave()->amplitude, lastAmplitude);
        lastAmplitude = OnlyWave()->amplitude;
    }
}

TEST_F(WakeManagerTest, RingIsDeletedOnceItsAmplitudeFallsBelowTheMinimum)
{
    wakes.AddCircularWave(1.0, Vector3(), 0.0, Vector3(), 0.0, 1.0 / 3.0, nullptr);
    wakes.Update(1.0, SeaFrameAt(*environment.Get(), camera), camera);
    // Without this check, a ring that was dropped at once would pass the test too.
    ASSERT_EQ(1u, wakes.GetDisturbances().size());
    double t = 1.0;
    // Doubling the time gets past a million in 20 steps however slow the decay is. The limit ends
    // the loop if the ring is never deleted, and the check below then fails.
    while (!wakes.GetDisturbances().empty() && t < 1e6)
        wakes.Update(t *= 2.0, SeaFrameAt(*environment.Get(), camera), camera);
    EXPECT_TRUE(wakes.GetDisturbances().empty());
    // The visible list has to lose the ring in the same update, or it would still name a deleted
    // object.
    EXPECT_TRUE(wakes.GetVisibleLists(camera)->IsEmpty());
}

TEST_F(WakeManagerTest, WithoutRendererEveryRingIsVisibleHoweverFar)
{
    // 50000 units to the side of a camera that is 500 up and looks straight down, so a view test
    // would leave it out.
    wakes.AddCircularWave(2.0, Vector3(50000, 0, 0), 0.0, Vector3(), 0.0, 1.0 / 3.0, nullptr);
    wakes.Update(1.0, SeaFrameAt(*environment.Get(), camera), camera);
    EXPECT_EQ(1u, wakes.GetVisibleLists(camera)->GetSize());
}

// Counts the messages instead of only finding one, since the tests using it must show that a
// warning comes once and is not repeated.
int MessagesHolding(const TestSupport::MessageCapture& messages, const std::string& fragment)
{
    return static_cast<int>(std::count_if(messages.debug.begin(), messages.debug.end(), [&](const std::string& m) {
        return m.find(fragment) != std::string::npos;
    }));
}

// A ring timed ahead of the sea's clock (the last Update's time) waits for
// it. One timed more than "wake-circular-wave-max-time-ahead" (60 s) ahead is
// on another clock and refused, reported once however many come.
TEST_F(WakeManagerTest, RingsTimedTooFarAheadOfTheClockAreRefused)
{
    // Sets the clock to 100. Before a first Update there is no time to compare with, and the late
    // rings below would be taken as waiting.
    wakes.Update(100.0, SeaFrameAt(*environment.Get(), camera), camera);
    TestSupport::MessageCapture messages;
    const struct {
        const char* name;
        double time;
        bool kept;
    } cases[] = {{"now", 100.0, true},
                 {"a frame ahead", 100.05, true},
                 {"in the past", 50.0, true},
                 {"as far ahead as allowed", 160.0, true},
                 {"further", 160.001, false},
                 {"another origin", 100.0 + 1e6, false},
                 {"milliseconds", 100000.0, false},
                 {"never", std::numeric_limits<double>::infinity(), false}};
    for (const auto& ring : cases) {
        // Kept rings pile up from case to case, so the size is compared with the one just before
        // the call.
        const std::size_t before = wakes.GetDisturbances().size();
        // The return value and the list must agree: true adds exactly one ring, false adds none.
        EXPECT_EQ(wakes.AddCircularWave(2.0, Vector3(), ring.time, Vector3(), 0.0, 1.0 / 3.0, nullptr), ring.kept)
            << ring.name;
        EXPECT_EQ(wakes.GetDisturbances().size(), before + (ring.kept ? 1 : 0)) << ring.name;
    }
    // Four cases are refused, yet one line is written.
    EXPECT_EQ(MessagesHolding(messages, "wake-circular-wave-max-time-ahead allows (60 s)"), 1)
        << messages.DebugText();
    // The line describes the first refusal, so 160.001 has to stay ahead of the other refused
    // cases in the table.
    EXPECT_TRUE(messages.DebugContains("timed 160.001 is dropped: that lies 60.001 s ahead of the sea's clock (100"));
}

// However many strikes a host times ahead, at most "wake-max-waiting-circular-
// waves" (100) rings wait, and every ring waits before the sea's first step;
// as waiting rings start, new ones take their places. Reported once.
TEST_F(WakeManagerTest, WaitingRingsStayBounded)
{
    TestSupport::MessageCapture messages;
    auto waitingAt = [this](double clock) {
        return std::count_if(wakes.GetDisturbances().begin(), wakes.GetDisturbances().end(),
                             [clock](const WaterDisturbance* d) {
                                 // Strictly later: a ring timed at the clock itself has started
                                 // and no longer counts as waiting.
                                 return static_cast<const CircularWave*>(d)->creationTime > clock;
                             });
    };
    int kept = 0;
    // No Update has run yet, so all of these wait, and the last 50 are turned away. The bool
    // result adds 1 or 0.
    for (int i = 0; i < 150; ++i)
        kept += wakes.AddCircularWave(0.5, Vector3(), 1.0, Vector3(), 0.0, 1.0 / 3.0, nullptr);
    EXPECT_EQ(kept, 100);
    // Brings the clock to the rings' own time, which starts all hundred and empties the waiting
    // places for the next part.
    wakes.Update(1.0, SeaFrameAt(*environment.Get(), camera), camera);

    // A strike each 0.05 s step, timed 30 s ahead: 600 would wait.
    kept = 0;
    long mostWaiting = 0;
    for (int step = 1; step <= 2000; ++step) {
        const double t = 1.0 + 0.05 * step;
        // The places fill in 100 steps, by t = 6, and open again only when the first of these
        // rings starts at t = 31.05. Strikes are thus taken in bursts of a hundred, near t = 1,
        // 31, 61 and 91, which makes the 400 expected below.
        kept += wakes.AddCircularWave(0.5, Vector3(), t + 30.0, Vector3(), 0.0, 1.0 / 3.0, nullptr);
        wakes.Update(t, SeaFrameAt(*environment.Get(), camera), camera);
        // Counted after the update at the same t, so that rings due in this step are already out
        // of the count.
        mostWaiting = std::max(mostWaiting, static_cast<long>(waitingAt(t)));
    }
    // Equality shows both sides: the limit is reached and never passed.
    EXPECT_EQ(mostWaiting, 100);
    // A hundred more each time the clock has moved on 30 s.
    EXPECT_NEAR(kept, 400, 4);
    // One line for both parts together, the 50 refusals before the first step and the far larger
    // number after it.
    EXPECT_EQ(MessagesHolding(messages, "as many as wake-max-waiting-circular-waves allows"), 1)
        << messages.DebugText();
}

TEST_F(WakeManagerTest, SprayRequestsTakeTheirKindsDefaults)
{
    // Negative arguments ask for the defaults of the kind, which are checked below.
    wakes.AddSpray(WAKE_SPRAY, 2.0, Vector3(1, 2, 3), Vector3(0, 0, 1), 4.0, -1.0, -1.0f, -1.0);
    wakes.AddSprayAt(BOW_SPRAY, 2.0, Vector3(), 4.0, -1.0, 3.0);
    wakes.AddSpray(7, 2.0, Vector3(), Vector3(), 4.0, 1.0, 1.0f, 1.0); // no such kind
    // The unknown kind 7 is dropped without taking a place in the queue.
    ASSERT_EQ(2u, wakes.GetQueuedSprays().size());
    const WakeSpray& wake = wakes.GetQueuedSprays()[0];
    // AddSpray is given a direction and AddSprayAt none; this flag keeps the difference for the
    // time of emission.
    EXPECT_TRUE(wake.hasVelocity);
    EXPECT_DOUBLE_EQ(5.0, wake.size);
    EXPECT_FLOAT_EQ(0.5f, wake.transparency);
    EXPECT_DOUBLE_EQ(2.0, wake.positionVariation);
    // The speed asked for is scaled by 0.7 for this kind: 2.0 becomes 1.4.
    EXPECT_DOUBLE_EQ(2.0 * 0.7, wake.speed);
    EXPECT_DOUBLE_EQ(1.0, wake.sizeFactor);
    const WakeSpray& bow = wakes.GetQueuedSprays()[1];
    EXPECT_FALSE(bow.hasVelocity);
    EXPECT_DOUBLE_EQ(5.0, bow.size);
    // A value that is not negative is kept, here 3 where the spray above got 1.
    EXPECT_DOUBLE_EQ(3.0, bow.sizeFactor);
    EXPECT_EQ(BOW_SPRAY, bow.kind);
}

// Nothing draws the base manager's sprays: each frame must drop them.
TEST_F(WakeManagerTest, SprayQueueIsEmptiedEveryFrameWithoutRenderer)
{
    for (int frame = 1; frame <= 100; ++frame) {
        for (int i = 0; i < 50; ++i) wakes.AddSprayAt(WAKE_SPRAY, 1.0, Vector3(), frame, -1.0, 1.0);
        // Exactly 50 shows that nothing is left from the frame before; without the emptying, 5000
        // would be queued by the end.
        ASSERT_EQ(50u, wakes.GetQueuedSprays().size());
        wakes.Update(frame, SeaFrameAt(*environment.Get(), camera), camera);
        ASSERT_TRUE(wakes.GetQueuedSprays().empty());
    }
    wakes.AddSprayAt(WAKE_SPRAY, 1.0, Vector3(), 0.0, -1.0, 1.0);
    // The queue can also be emptied by hand, with no Update in between.
    wakes.ClearSprays();
    EXPECT_TRUE(wakes.GetQueuedSprays().empty());
}

// Stands in for a real particle system: it draws nothing and keeps the last Start arguments for
// the test to read.
class RecordingParticleSystem : public ParticleSystem {
public:
    explicit RecordingParticleSystem(Environment* environment) : ParticleSystem(environment) {}
    bool Initialize(void*, int, std::uint64_t) override { return true; }
    bool Start(double time, double lifetime, const Vector3& direction, float, float speed, float,
               const Vector3& position, float, float size, float, void*, Camera*) override
    {
        ++starts;
        lastDirection = direction;
        lastPosition = position;
        lastSpeed = speed;
        lastSize = size;
        // Marks the system as busy for the spray's lifetime. Without it the system would still
        // look free and could be handed the next spray as well.
        SetExpiryTime(time + lifetime);
        return true;
    }
    bool StartMultiple(double, const PositionList&, const Vector3&, float, float, float, float, float, float, void*,
                       Camera*) override
    {
        return true;
    }
    bool SetupState(double, const SeaFrame&, void*, Camera*) override { return true; }
    bool Draw(void*, Camera*) override { return true; }
    bool RestoreState(void*) override { return true; }

    int starts = 0;
    Vector3 lastDirection;
    Vector3 lastPosition;
    float lastSpeed = 0.0f;
    float lastSize = 0.0f;
};

TEST_F(WakeManagerTest, EmittingSpraysUsesFreeSystemsAndSkipsCulledOnes)
{
    // The same objects twice: typed for reading the records, and as base pointers because
    // EmitSprays takes a plain array of those. The array comes without a length, so it is filled
    // up to GetMaximumSprays.
    std::vector<RecordingParticleSystem*> owned;
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < wakes.GetMaximumSprays(); ++i) {
        owned.push_back(new RecordingParticleSystem(environment.Get()));
        systems.push_back(owned.back());
    }
    // Sprays are emitted at time 10, so slot 0 is busy until 100 and the first spray must go to
    // slot 1.
    owned[0]->SetExpiryTime(100.0); // still live

    wakes.AddSprayAt(WAKE_SPRAY, 1.0, Vector3(0, 0, 0), 10.0, -1.0, 1.0);
    // The camera is at z = 500 looking down, which puts z = 1000 at its back.
    wakes.AddSprayAt(WAKE_SPRAY, 1.0, Vector3(0, 0, 1000), 10.0, -1.0, 1.0); // behind the camera
    wakes.AddSpray(WAKE_SPRAY, 1.0, Vector3(10, 0, 0), Vector3(1, 0, 0), 10.0, 2.0, 0.25f, -1.0);
    int next = -1;
    wakes.EmitSprays(systems.data(), 10.0, next, camera, nullptr);

    EXPECT_EQ(0, owned[0]->starts);
    EXPECT_EQ(1, owned[1]->starts);
    EXPECT_NEAR(1.0, owned[1]->lastDirection.z, 1e-9); // thrown along up
    // The default size is 5, so the start lies 2.5 below the water.
    EXPECT_NEAR(-2.5, owned[1]->lastPosition.z, 1e-9); // sunk by half the size
    EXPECT_EQ(1, owned[2]->starts);                    // the culled spray took no system
    EXPECT_EQ(1.0, owned[2]->lastDirection.x);
    EXPECT_FLOAT_EQ(0.25f, owned[2]->GetAlpha());
    // The index comes back one past slot 2, the last one used.
    EXPECT_EQ(3, next);
    for (RecordingParticleSystem* system : owned) delete system;
}

TEST_F(WakeManagerTest, VisibleListsGoWithTheirCamera)
{
    Camera* extra = new Camera(FLAT_ZUP);
    // The same view as the default camera, so the two differ only in their lifetime.
    extra->SetCameraMatrix(&camera->GetModelviewMatrix().elem[0][0]);
    extra->SetProjectionMatrix(&camera->GetProjectionMatrix().elem[0][0]);
    wakes.AddCircularWave(2.0, Vector3(), 0.0, Vector3(), 0.0, 1.0 / 3.0, nullptr);
    // Makes and fills a list for the extra camera; without it there would be nothing to drop when
    // the camera goes.
    wakes.Update(1.0, SeaFrameAt(*environment.Get(), extra), extra);
    ASSERT_EQ(1u, wakes.GetVisibleLists(extra)->GetSize());
    delete extra; // its listener drops the list; the manager must not touch it again
    wakes.Update(2.0, SeaFrameAt(*environment.Get(), camera), camera);
    EXPECT_EQ(1u, wakes.GetVisibleLists(camera)->GetSize());
}

// Counts its living instances, so that the map's deletions can be seen from outside.
struct Counted : MemObject {
    Counted() { ++alive; }
    ~Counted() { --alive; }
    static int alive;
};
int Counted::alive = 0;

// Spray counts that no memory holds, or below none, are refused with one line
// naming the key, and the default used; the largest that fit are kept.
TEST(WakeManagerSprayCounts, CountsBeyondMemoryFallBackToTheirDefaults)
{
    InitializedEnvironment environment(FLAT_ZUP);
    const struct {
        const char* key;
        int fallback;
        int (WakeManager::*get)() const;
    } counts[] = {{"wake-max-sprays", 10, &WakeManager::GetMaximumSprays},
                  {"wake-spray-particles", 10, &WakeManager::GetSprayParticles},
                  {"wake-max-waiting-circular-waves", 100, &WakeManager::GetMaximumWaitingCircularWaves}};
    for (const auto& count : counts) {
        const std::string fallback = std::to_string(count.fallback);
        // The first pair sets the element type and the braced ones follow it. The values are one
        // far too large, one below zero, and both ends of the allowed range.
        for (const auto& [value, used] :
             {std::pair{"2147483647", count.fallback}, {"-1", count.fallback}, {"1024", 1024}, {"0", 0}}) {
            SCOPED_TRACE(std::string(count.key) + "=" + value);
            TestSupport::MessageCapture messages;
            Configuration::Set(count.key, value);
            // A new manager for each value, made after the key is set and while messages are being
            // captured.
            WakeManager wakes(environment.Get(), 1.0);
            EXPECT_EQ((wakes.*count.get)(), used);
            // The message must appear exactly when the default is used. 0 and 1024 differ from all
            // the defaults, so for them the line must be absent.
            EXPECT_EQ(messages.DebugHas(std::string("MAROVA: ") + count.key + " must be from 0 to 1024 (got " +
                                        value + "); using " + fallback + ".\n"),
                      used == count.fallback)
                << messages.DebugText();
            // Later tests in this process would otherwise inherit the last value tried.
            Configuration::Set(count.key, fallback.c_str());
        }
    }
    // A horizon that is no time at all.
    for (const char* value : {"-1", "nan"}) {
        // NaN compares false with everything, so a bare "less than 0" test would let it through;
        // it has to end up at 60 like -1.
        TestSupport::MessageCapture messages;
        Configuration::Set("wake-circular-wave-max-time-ahead", value);
        WakeManager wakes(environment.Get(), 1.0);
        EXPECT_EQ(wakes.GetMaximumTimeAhead(), 60.0) << value;
        EXPECT_TRUE(messages.DebugContains("wake-circular-wave-max-time-ahead must be 0 seconds or more")) << value;
    }
    Configuration::Set("wake-circular-wave-max-time-ahead", "60");
}

TEST(ContextDataMapTest, OwnsItsObjectsPerKeyAndForgetsDestroyedCameras)
{
    Camera* a = new Camera(FLAT_ZUP);
    Camera* b = new Camera(FLAT_ZUP);
    {
        // The inner block ends the map's life before the second camera is deleted.
        ContextDataMap<std::pair<void*, Camera*>, Counted> map;
        int context = 0;
        bool created = false;
        Counted* first = map.FindOrCreate({&context, a}, &created);
        EXPECT_TRUE(created);
        EXPECT_EQ(first, map.FindOrCreate({&context, a}, &created));
        EXPECT_FALSE(created);
        // A null context is a key like any other, apart from the same camera with a real context.
        map.FindOrCreate({nullptr, a});
        map.FindOrCreate({nullptr, b});
        // Find only looks: this pair was never created, and the count of 3 below shows that asking
        // did not create it.
        EXPECT_EQ(nullptr, map.Find({&context, b}));
        EXPECT_EQ(3, Counted::alive);

        delete a;
        // Both entries of the first camera go, whatever their context; the one of the other camera
        // stays.
        EXPECT_EQ(1u, map.GetSize());
        EXPECT_EQ(1, Counted::alive);

        map.Clear();
        EXPECT_EQ(0, Counted::alive);
    }
    delete b; // no listener of the cleared map is left on it
    EXPECT_EQ(0, Counted::alive);
}

} // namespace
