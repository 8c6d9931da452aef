// The wake sources on an ocean without a renderer: ship generators, rotor
// washes, impacts and tidal-stream wakes.
#include <TestSupport/MessageCapture.h>
#include "support/WakeScene.h"

#include <Marova/Configuration.h>
#include <Marova/Decal.h>
#include <Marova/Impact.h>
#include <Marova/RotorWash.h>
#include <Marova/TidalStreamWake.h>
#include <Marova/WakeGenerator.h>

#include "wakes/CircularWave.h"
#include "decals/DecalManager.h"
#include "wakes/KelvinWake.h"
#include "wakes/LeewardDampener.h"
#include "wakes/PropWashSegment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::WakeScene;

namespace {

// Moves ships, rotors, impacts and buoys by hand and checks what they leave in the ocean's wake
// and decal managers. A source's Update or Trigger at time t adds or moves disturbances, sprays
// and decals; UpdateSimulation at the same t then ages them, so the source goes first. OfKind
// picks the results out of the manager's list by kind with an unchecked cast, so T must match the
// kind, and its pointers are borrowed: they end with the disturbance. Several tests destroy the
// ocean or the source early, to check that neither leaves anything of itself behind.
template <typename T>
std::vector<const T*> OfKind(WakeManager* wakes, WaterDisturbanceKind kind)
{
    std::vector<const T*> found;
    for (const WaterDisturbance* d : wakes->GetDisturbances())
        if (d->kind == kind) found.push_back(static_cast<const T*>(d));
    return found;
}

class WakeSourcesTest : public ::testing::Test {
protected:
    // The check sits in SetUp because a fatal failure here keeps the test body from running, so
    // the tests can use the ocean without asking again.
    void SetUp() override { ASSERT_NE(nullptr, scene.GetOcean()); }

    // A ship at speed along a heading from start, one update per step.
    void Sail(WakeGenerator& ship, const Vector3& start, const Vector3& heading, double speed, double seconds,
              double step = 0.5)
    {
        // The small slack keeps the last step when adding up a fractional step lands just above
        // the end time.
        for (double t = step; t <= seconds + 1e-9; t += step) {
            // The position is worked out from the start and t, not added up step by step, so
            // rounding does not build up along the path.
            ship.Update(start + heading * (speed * t), heading, speed, t);
            scene.GetOcean()->UpdateSimulation(t, nullptr);
        }
    }

    WakeScene scene;
};

TEST_F(WakeSourcesTest, ShipLeavesItsWakeBehindAlongItsPathAndNoneAhead)
{
    WakeGenerator ship(scene.GetOcean(), WakeGeneratorParameters());
    // 60 seconds at 10 units/s from -400 end at x = 200.
    Sail(ship, Vector3(-400, 0, 0), Vector3(1, 0, 0), 10.0, 60.0);
    // The bow is half the default ship length of 100 ahead of the ship's position: 250 at the end
    // of this run.
    const double bow = ship.GetPosition().x + 50.0;

    const auto kelvin = OfKind<KelvinWake>(scene.GetWakes(), KELVIN_WAKE);
    const auto wash = OfKind<PropWashSegment>(scene.GetWakes(), PROP_WASH_SEGMENT);
    // Guards the loops below, which would pass on empty lists.
    ASSERT_GT(kelvin.size(), 5u);
    ASSERT_GT(wash.size(), 5u);
    for (const KelvinWake* wake : kelvin) {
        EXPECT_LE(wake->position.x, bow);
        // The farthest back anything may lie is the stern at the start, 50 behind -400.
        EXPECT_GE(wake->position.x, -400.0 - 50.0);
        EXPECT_NEAR(0.0, wake->position.y, 1e-9);
    }
    for (const PropWashSegment* segment : wash) {
        // The propeller wash belongs behind the ship's middle, a tighter limit than the bow used
        // for the Kelvin wakes.
        EXPECT_LE(segment->position.x, ship.GetPosition().x + 1e-9);
        EXPECT_NEAR(0.0, segment->position.y, 1e-9);
        EXPECT_GT(segment->width, 0.0);
    }

    // Behind the stern the water is raised, and lowered again the farther
    // the ship has gone since: old segments are weaker than recent ones,
    // and the newest is still fading in.
    std::vector<const KelvinWake*> trail;
    // Static wakes stay with the ship and do not age like the trail, so they would spoil the
    // comparison of old with new.
    for (const KelvinWake* wake : kelvin)
        if (!wake->isStatic) trail.push_back(wake);
    // The check below takes the last but one, which must exist and be another wake than the first.
    ASSERT_GT(trail.size(), 3u);
    // Sorted by age, so that the test does not depend on the order in which the manager keeps its
    // list.
    std::sort(trail.begin(), trail.end(), [](auto a, auto b) { return a->creationTime < b->creationTime; });
    EXPECT_LT(trail.front()->amplitude, trail[trail.size() - 2]->amplitude);
    for (const KelvinWake* wake : trail) EXPECT_GT(wake->amplitude, 0.0);
    const KelvinWake* bowWave = kelvin.front()->isStatic ? kelvin.front() : nullptr;
    for (const KelvinWake* wake : kelvin)
        if (wake->isStatic) bowWave = wake;
    ASSERT_NE(nullptr, bowWave);
    // The static wake has moved along with the ship to 250, instead of staying where it was first
    // added.
    EXPECT_NEAR(bow, bowWave->shipPosition.x, 1e-9);
}

TEST_F(WakeSourcesTest, FirstWashSegmentWaitsForHalfAShipLengthAndLaterOnesKeepThatSpacing)
{
    WakeGenerator ship(scene.GetOcean(), WakeGeneratorParameters());
    // 0.6 and 0.8 give a vector of length 1, so the multiples below are distances along the path.
    const Vector3 heading(0.6, 0.8, 0.0); // not axis-aligned: rounding in the turn test
    ship.Update(Vector3(), heading, 1.0, 0.1);
    // 49 is just short of the 50 units of half a ship, 51 just past it.
    ship.Update(heading * 49.0, heading, 1.0, 0.2);
    EXPECT_EQ(0, ship.GetSegmentCount());
    ship.Update(heading * 51.0, heading, 1.0, 0.3);
    EXPECT_EQ(1, ship.GetSegmentCount());
    // The second segment comes after another 50 units, not after the
    // 10-unit minimum.
    ship.Update(heading * 71.0, heading, 1.0, 0.4);
    // 71 is only 20 units beyond the first segment, laid at 51.
    EXPECT_EQ(1, ship.GetSegmentCount());
    // 51 units beyond the first segment, so the second one is due.
    ship.Update(heading * 102.0, heading, 1.0, 0.5);
    EXPECT_EQ(2, ship.GetSegmentCount());
    // A long straight run goes on laying segments (no NaN from the turn test).
    for (int i = 6; i <= 200; ++i) ship.Update(heading * (i * 20.0), heading, 1.0, i * 0.1);
    EXPECT_GE(ship.GetSegmentCount(), 65); // one per 60-unit step past 50
}

TEST_F(WakeSourcesTest, SuppressedWashStopsSegmentsButNotKelvinWakes)
{
    WakeGenerator ship(scene.GetOcean(), WakeGeneratorParameters());
    // The last argument suppresses the wash. The ship covers 400 units, enough for several
    // segments at one per 50 if it were let.
    for (int i = 1; i <= 40; ++i) ship.Update(Vector3(i * 10.0, 0, 0), Vector3(1, 0, 0), 10.0, i, true);
    EXPECT_EQ(0, ship.GetSegmentCount());
    // More than one, so the ship has left wakes on its way and not just a single one at its bow.
    EXPECT_GT(OfKind<KelvinWake>(scene.GetWakes(), KELVIN_WAKE).size(), 1u);
}

TEST_F(WakeSourcesTest, DeletingAGeneratorTakesItsDisturbancesWithIt)
{
    // Set before the scene below is built. The fixture's own scene already exists without the
    // setting, which is why this test needs another.
    Configuration::Set("leeward-dampening", "yes");
    WakeScene withDampeners;
    auto ship = std::make_unique<WakeGenerator>(withDampeners.GetOcean(), WakeGeneratorParameters());
    // At speed 0, to see the dampener's resting value before the ship moves.
    ship->Update(Vector3(), Vector3(1, 0, 0), 0.0, 0.5);
    const auto dampeners = OfKind<LeewardDampener>(withDampeners.GetWakes(), LEEWARD_DAMPENER);
    ASSERT_EQ(1u, dampeners.size());
    EXPECT_FLOAT_EQ(1.0f, dampeners[0]->velocityDampening); // at rest: no dampening
    for (int i = 1; i <= 40; ++i) ship->Update(Vector3(i * 10.0, 0, 0), Vector3(1, 0, 0), 10.0, i);
    // 1 leaves the velocity as it is and 0 takes all of it away; at 10 units/s the dampener is
    // fully at work.
    EXPECT_FLOAT_EQ(0.0f, OfKind<LeewardDampener>(withDampeners.GetWakes(), LEEWARD_DAMPENER)[0]->velocityDampening);
    // Makes the empty list after the reset mean something: wakes, wash and the dampener were all
    // there to be removed.
    ASSERT_GT(withDampeners.GetWakes()->GetDisturbances().size(), 5u);
    ship.reset();
    EXPECT_TRUE(withDampeners.GetWakes()->GetDisturbances().empty());
    // The configuration outlives this test, so the key goes back for the tests that follow.
    Configuration::Set("leeward-dampening", "no");
}

TEST_F(WakeSourcesTest, RegisteredCountStaysRightWhenTheOceanGoesFirst)
{
    // The count is shared by all generators in the process, so the test compares with its value at
    // the start.
    const int before = WakeGenerator::GetRegisteredCount();
    WakeGenerator first(scene.GetOcean(), WakeGeneratorParameters());
    auto second = std::make_unique<WakeGenerator>(scene.GetOcean(), WakeGeneratorParameters());
    first.Update(Vector3(), Vector3(1, 0, 0), 5.0, 1.0);
    second->Update(Vector3(), Vector3(1, 0, 0), 5.0, 1.0);
    EXPECT_EQ(before + 2, WakeGenerator::GetRegisteredCount());
    // One generator goes before the ocean and one after it; both ways out must lower the count
    // exactly once.
    second.reset();
    EXPECT_EQ(before + 1, WakeGenerator::GetRegisteredCount());
    // The ocean lets go of the generator that is still alive, so the count falls here and not when
    // that generator is destroyed.
    scene.DestroyOcean();
    EXPECT_EQ(before, WakeGenerator::GetRegisteredCount());
    EXPECT_EQ(nullptr, first.GetOcean());
    // An Update normally works on the ocean; with none left it must not register the ship again,
    // as the unchanged count shows.
    first.Update(Vector3(10, 0, 0), Vector3(1, 0, 0), 5.0, 2.0); // inert now
    EXPECT_EQ(before, WakeGenerator::GetRegisteredCount());
}

// The foam a Kelvin wake gets from its ship's speed (minimum 8, maximum 15
// by default), the one rule of every renderer: none at or below the minimum
// (never negative), a straight rise to full foam at the maximum.
TEST(KelvinWakeFoam, RisesFromTheMinimumToTheMaximumFoamSpeed)
{
    // Drops keys set by earlier tests, so that the default foam speeds of 8 and 15 hold.
    Configuration::Clear();
    // Needs no ocean: the generator only serves as the source from which the wakes take their foam
    // limits.
    WakeGenerator ship(nullptr, WakeGeneratorParameters());
    struct Case {
        double speed;
        float factor;
    };
    // Half way: (11.5 - 8) / (15 - 8) = 0.5. The cases at 4 and 30 show that the factor is held at
    // 0 and 1 outside the range.
    for (const Case& c : {Case{0.0, 0.0f}, Case{4.0, 0.0f}, Case{8.0, 0.0f}, Case{11.5, 0.5f}, Case{15.0, 1.0f},
                          Case{30.0, 1.0f}}) {
        KelvinWake wake;
        wake.source = &ship;
        // A wake stores the ship's speed divided by 2.8286, so the foam rule has to multiply it
        // back: 11.5 is stored as about 4.066.
        wake.speed = c.speed / 2.8286;
        EXPECT_NEAR(wake.GetFoamFactor(), c.factor, 1e-5) << c.speed;
    }
    // With no source there is no minimum of 8 to subtract: a ship speed of 0.5 gives a factor of
    // 0.5 directly.
    KelvinWake sourceless;
    sourceless.speed = 0.5 / 2.8286;
    EXPECT_NEAR(sourceless.GetFoamFactor(), 0.5f, 1e-5);
}

TEST(WakeGeneratorTest, NullOceanIsReportedAndLeavesItInert)
{
    // The capture has to start before the constructor, which is what reports the null ocean.
    TestSupport::MessageCapture messages;
    WakeGenerator ship(nullptr, WakeGeneratorParameters());
    EXPECT_TRUE(messages.DebugContains("Null Ocean object passed into WakeGenerator!"));
    ship.Update(Vector3(), Vector3(1, 0, 0), 5.0, 1.0);
    EXPECT_FALSE(ship.IsRegistered());
    // An absolute zero, so this also relies on the other tests having destroyed or unregistered
    // their generators.
    EXPECT_EQ(0, WakeGenerator::GetRegisteredCount());
}

TEST_F(WakeSourcesTest, HoveringRotorRingsTheWaterAroundItAndMarksItWithDecals)
{
    RotorWash rotor(scene.GetOcean(), 10.0, true, true);
    // Ten units above the water and blowing straight down, so the wash hits at the origin.
    const Vector3 hub(0, 0, 10);
    for (double t = 0.5; t <= 12.0; t += 0.5) {
        rotor.Update(hub, Vector3(0, 0, -1), 20.0, t);
        scene.GetOcean()->UpdateSimulation(t, nullptr);
    }
    EXPECT_TRUE(rotor.IsRegistered());
    EXPECT_NEAR(0.0, rotor.GetHitPoint().Length(), 1e-6);
    // The velocity given is 20, twice the cap.
    EXPECT_DOUBLE_EQ(10.0, rotor.GetStrength()); // capped at "wash-max-velocity"

    const auto rings = OfKind<CircularWave>(scene.GetWakes(), CIRCULAR_WAVE);
    // Fatal, because the wavelength below is read from the first ring.
    ASSERT_GE(rings.size(), 3u);
    double widest = 0.0;
    for (const CircularWave* ring : rings) {
        EXPECT_NEAR(0.0, ring->position.Length(), 1e-6);
        // The rings start at the rotor's 10 units and only grow from there.
        EXPECT_GE(ring->radius, 10.0);
        widest = std::max(widest, ring->radius);
    }
    // The rings raise the water around the rotor, and only within half a
    // wavelength of the widest ring.
    const double wavelength = rings[0]->wavelength;
    // The widest ring ends half a wavelength outside its crest; one unit more is clear of it, so
    // the height is exactly zero.
    EXPECT_EQ(0.0f, scene.WakeHeightAt(widest + wavelength / 2.0 + 1.0, 0.0));
    float highest = 0.0f;
    // Scanned in quarter units because the crests lie wherever the rings have got to by now. One
    // raised point is enough.
    for (double r = 10.0; r <= widest + 5.0; r += 0.25) highest = std::max(highest, scene.WakeHeightAt(r, 0.0));
    EXPECT_GT(highest, 0.0f);

    // Three decals used in turn under the rotor, marked while it hovers.
    for (int slot = 0; slot < RotorWash::kDecalCount; ++slot) {
        ASSERT_NE(nullptr, rotor.GetDecal(slot));
        EXPECT_NEAR(0.0, rotor.GetDecal(slot)->GetPosition().Length(), 1e-6);
        EXPECT_TRUE(rotor.GetDecal(slot)->GetAdditiveBlend());
    }
    // The decals are used in turn and so differ in age; the strongest is taken because a single
    // one may be faint at this moment.
    float strongest = 0.0f;
    for (int slot = 0; slot < RotorWash::kDecalCount; ++slot)
        strongest = std::max(strongest, rotor.GetDecal(slot)->GetAlpha());
    EXPECT_GT(strongest, 0.0f);
    // Twelve seconds of hovering have not added a fourth decal: the slots are reused.
    EXPECT_EQ(3u, scene.GetOcean()->GetDecalManager()->GetDecals().size());
}

TEST_F(WakeSourcesTest, RotorDecalsAreReusedAndLeaveWithTheRotor)
{
    auto rotor = std::make_unique<RotorWash>(scene.GetOcean(), 10.0, false, true);
    // The updates lie 1.1 s apart, so that each one falls into a new decal period and takes the
    // next slot.
    rotor->Update(Vector3(0, 0, 10), Vector3(0, 0, -1), 5.0, 1.5);
    rotor->Update(Vector3(0, 0, 10), Vector3(0, 0, -1), 5.0, 2.6);
    rotor->Update(Vector3(0, 0, 10), Vector3(0, 0, -1), 5.0, 3.7);
    // The first decal went into slot 1, not 0, so the fourth update comes round to this slot.
    Decal* oldest = rotor->GetDecal(1);
    ASSERT_NE(nullptr, oldest);
    rotor->Update(Vector3(40, 0, 10), Vector3(0, 0, -1), 5.0, 4.8); // fourth period
    // The same object, moved to the new hit point at x = 40, and not a new decal in its place.
    EXPECT_EQ(oldest, rotor->GetDecal(1));
    EXPECT_NEAR(40.0, oldest->GetPosition().x, 1e-6);
    EXPECT_EQ(3u, scene.GetOcean()->GetDecalManager()->GetDecals().size());
    // The decals are in the ocean's manager, but the rotor has to take them out when it goes.
    rotor.reset();
    EXPECT_TRUE(scene.GetOcean()->GetDecalManager()->GetDecals().empty());
}

TEST(RotorWashTest, WithoutOceanItNeitherRegistersNorCrashes)
{
    RotorWash rotor(nullptr, 10.0, true, true);
    rotor.Update(Vector3(0, 0, 10), Vector3(0, 0, -1), 20.0, 1.0);
    // Four seconds after the first update, so that rings and decals would be due if there were an
    // ocean to put them on.
    rotor.Update(Vector3(0, 0, 10), Vector3(0, 0, -1), 20.0, 5.0);
    EXPECT_FALSE(rotor.IsRegistered());
    EXPECT_EQ(0.0, rotor.GetStrength());
}

TEST_F(WakeSourcesTest, ImpactRingCarriesTheStrikesEnergyOutwards)
{
    Impact impact(scene.GetOcean(), 2.0, 1000.0, true, 1.0);
    // Half the mass times the speed squared is 50000, scaled to 0.5. At speed 1000 the same rule
    // would give 5000, and the energy is capped at 20.
    EXPECT_DOUBLE_EQ(0.5, impact.ComputeEnergy(10.0));
    EXPECT_DOUBLE_EQ(20.0, impact.ComputeEnergy(1000.0));
    impact.Trigger(Vector3(30, 40, 50), Vector3(0, 0, -1), 0.0, 1.0); // no speed: nothing
    EXPECT_TRUE(scene.GetWakes()->GetDisturbances().empty());

    // Straight down, parallel to up: the spray circle still forms.
    impact.Trigger(Vector3(30, 40, 50), Vector3(0, 0, -1), 10.0, 1.0);
    EXPECT_NEAR(30.0, impact.GetHitPoint().x, 1e-6);
    // The direction is parallel to up, so a cross product of the two is zero and gives no axis for
    // the circle; the ten sprays show that another was found.
    EXPECT_EQ(10u, scene.GetWakes()->GetQueuedSprays().size());
    for (const WakeSpray& spray : scene.GetWakes()->GetQueuedSprays()) {
        // The sprays start no farther from the hit point than the impact's size of 2.
        EXPECT_LE((spray.position - impact.GetHitPoint()).Length(), 2.0 + 1e-6);
        EXPECT_GE(spray.velocity.z, 0.0); // thrown up, not down
    }
    const auto rings = OfKind<CircularWave>(scene.GetWakes(), CIRCULAR_WAVE);
    ASSERT_EQ(1u, rings.size());
    // The ring's speed is the strike's energy, 0.5, so its radius grows by about 0.177 a second.
    const double spread = 0.5 * std::tan(0.339815604975);
    for (double t : {2.0, 3.0, 4.0}) {
        scene.GetOcean()->UpdateSimulation(t, nullptr);
        // The ring was made at time 1, so its age is t - 1. The pointer taken before the loop
        // stays good because the ring lives through these steps.
        EXPECT_NEAR((t - 1.0) * spread, rings[0]->radius, 1e-9);
    }
    EXPECT_TRUE(scene.GetWakes()->GetQueuedSprays().empty()); // dropped each frame without renderer
}

// A host that times its strikes on a clock of another origin, a million
// seconds ahead of the sea's, one each 0.05 s step: no ring waits, no spray
// is thrown, one message says why. The strikes timed on the sea's clock (now,
// a step ahead, half a minute ahead) raise the same heights as on a sea that
// never saw the others.
TEST(ImpactClockTest, StrikesOnAnotherClockAreRefusedAndTheOthersRingAsBefore)
{
    // Two seas that get the same strikes on the sea's clock; only the second also gets the others.
    // Identical input must give identical floats, so the heights are compared exactly.
    WakeScene plain, flooded;
    ASSERT_NE(nullptr, plain.GetOcean());
    ASSERT_NE(nullptr, flooded.GetOcean());
    // Energy 20: rings of 155 m wavelength that outlive the run.
    Impact plainShell(plain.GetOcean(), 2.0, 40000.0, true, 1.0);
    Impact floodedShell(flooded.GetOcean(), 2.0, 40000.0, true, 1.0);
    Impact offClock(flooded.GetOcean(), 2.0, 40000.0, true, 1.0);
    const Vector3 down(0, 0, -1);
    TestSupport::MessageCapture messages;
    // Guards against a match of two flat seas.
    bool sawRings = false;
    for (int step = 1; step <= 2000; ++step) {
        const double t = 0.05 * step;
        // True at steps 1, 201 and so on up to 1801: ten rounds of three strikes, the 30 rings
        // expected at the end.
        if (step % 200 == 1) {
            for (const double ahead : {0.0, 0.05, 30.0}) {
                // The strikes land at x = 0, 1.5 and 900, and move along y from round to round, so
                // the rings do not share one centre.
                const Vector3 at(30.0 * ahead, 40.0 + step * 0.1, 50.0);
                plainShell.Trigger(at, down, 10.0, t + ahead);
                floodedShell.Trigger(at, down, 10.0, t + ahead);
            }
        }
        // Comes before the step, so that the update below already has to deal with it.
        offClock.Trigger(Vector3(-300, 0, 50), down, 10.0, t + 1e6);
        // The first comes before the sea's first step, with no clock to tell: it waits until then.
        if (step > 1) {
            ASSERT_EQ(flooded.GetWakes()->GetQueuedSprays().size(), plain.GetWakes()->GetQueuedSprays().size());
        }
        plain.GetOcean()->UpdateSimulation(t, nullptr);
        flooded.GetOcean()->UpdateSimulation(t, nullptr);
        // Holds from the first step on: the off-clock ring accepted before the sea had a clock
        // must be gone once this update has set one.
        ASSERT_EQ(flooded.GetWakes()->GetDisturbances().size(), plain.GetWakes()->GetDisturbances().size());
        // Heights are compared only every 5 s, at 481 points, to keep the run short.
        if (step % 100 != 0) continue;
        for (double x = -200.0; x <= 1000.0; x += 2.5) {
            const float height = plain.WakeHeightAt(x, 70.0);
            ASSERT_EQ(flooded.WakeHeightAt(x, 70.0), height) << "at t " << t << ", x " << x;
            sawRings = sawRings || height != 0.0f;
        }
    }
    EXPECT_TRUE(sawRings);
    // Includes rings still waiting at t = 100, such as the last round's strike timed 120.05.
    EXPECT_EQ(plain.GetWakes()->GetDisturbances().size(), 30u);
    // 2000 strikes are off the clock, and a single line reports them.
    EXPECT_EQ(std::count_if(messages.debug.begin(), messages.debug.end(),
                            [](const std::string& m) { return m.find("A ring") != std::string::npos; }),
              1)
        << messages.DebugText();
}

// A strike of infinite or negative mass, or one timed NaN, left a ring that
// never died down: every height query failed ("NaN detected") for the
// ocean's life. Such values are refused with one message, and the sea's
// heights stay numbers.
TEST(ImpactValuesTest, ValuesNoStrikeCanHaveAreRefusedAndTheHeightsStayNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        double size, mass, time;
        const char* message;
    };
    // The first two cases have a bad mass and a bad time, yet expect only the line about the mass:
    // once the constructor has refused its values, Trigger says nothing more. -1e308 is finite,
    // but multiplied by a speed squared of 100 it overflows to minus infinity.
    const Case cases[] = {
        {2.0, -inf, nan, "Impact::Impact ignored: the mass must be a finite number of 0 or more (got -inf)."},
        {2.0, -1e308, nan, "Impact::Impact ignored: the mass must be a finite number of 0 or more (got -1e+308)."},
        {2.0, -1e308, 1.0, "Impact::Impact ignored: the mass must be a finite number of 0 or more (got -1e+308)."},
        {2.0, inf, 1.0, "Impact::Impact ignored: the mass must be a finite number of 0 or more (got inf)."},
        {2.0, nan, 1.0, "Impact::Impact ignored: the mass must be a finite number of 0 or more (got nan)."},
        {nan, 1000.0, 1.0, "Impact::Impact ignored: the size must be a finite number of 0 or more (got nan)."},
        {-inf, 1000.0, 1.0, "Impact::Impact ignored: the size must be a finite number of 0 or more (got -inf)."},
        {2.0, 1000.0, nan, "Impact::Trigger ignored: the time must be a finite number (got nan)."},
        {2.0, 1000.0, inf, "Impact::Trigger ignored: the time must be a finite number (got inf)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", mass " << c.mass << ", time " << c.time);
        // A new sea for each case, so that a ring left by one cannot upset the heights of the
        // next.
        WakeScene scene;
        ASSERT_NE(nullptr, scene.GetOcean());
        TestSupport::MessageCapture messages;
        // Gives the sea a clock before the strike, so that the ring is not merely held as waiting.
        scene.GetOcean()->UpdateSimulation(0.5, nullptr);
        Impact impact(scene.GetOcean(), c.size, c.mass, true, 1.0);
        impact.Trigger(Vector3(30, 40, 50), Vector3(0, 0, -1), 10.0, c.time);
        // Runs well past the strike at time 1, so that a ring let through would have started and
        // reached the points queried below.
        for (double t = 1.0; t <= 6.0; t += 0.5) scene.GetOcean()->UpdateSimulation(t, nullptr);
        // The hit point itself and two points further out along x.
        for (double x : {30.0, 32.0, 40.0}) {
            float height = NAN;
            Vector3 normal;
            EXPECT_TRUE(scene.GetOcean()->GetHeight(Vector3(x, 40, 50), Vector3(0, 0, -1), height, normal, false,
                                                    true, true, true, nullptr, false, nullptr))
                << "at x " << x;
        }
        // Heights that work are not enough: the refused strike must not have left a ring or spray
        // behind either.
        EXPECT_TRUE(scene.GetWakes()->GetDisturbances().empty());
        EXPECT_TRUE(scene.GetWakes()->GetQueuedSprays().empty());
        // The whole list is compared, so a second message of any kind fails the test.
        EXPECT_EQ(messages.debug, std::vector<std::string>{std::string("MAROVA: ") + c.message + "\n"});
    }
}

TEST_F(WakeSourcesTest, TidalStreamWakeHangsDownstreamAndGoesWithItsObject)
{
    auto buoy = std::make_unique<TidalStreamWake>(scene.GetOcean(), 40.0, 2.0, 0.0, 5.0, true, true);
    buoy->Update(Vector3(100, 0, 0), Vector3(1, 0, 0), 3.0, 1.0);
    const auto wakes = OfKind<KelvinWake>(scene.GetWakes(), KELVIN_WAKE);
    ASSERT_EQ(1u, wakes.size());
    EXPECT_TRUE(wakes[0]->isStatic);
    EXPECT_NEAR(135.0, wakes[0]->position.x, 1e-6); // origin 95 plus the length downstream
    // The flow speed squared, 9, times the square root of 2 and 0.01: about 0.127.
    EXPECT_NEAR(9.0 * std::sqrt(2.0) * 0.01, wakes[0]->amplitude, 1e-9);
    ASSERT_NE(nullptr, buoy->GetDecal());
    EXPECT_FLOAT_EQ(1.0f, buoy->GetDecal()->GetAlpha()); // no cap: full intensity
    // The decal is centred on the wake: half the length of 40 on from the same origin at 95.
    EXPECT_NEAR(115.0, buoy->GetDecal()->GetPosition().x, 1e-6);

    buoy->Update(Vector3(100, 0, 0), Vector3(1, 0, 0), 0.0, 2.0);
    // With no current the wake stays in the list and is only flattened.
    EXPECT_EQ(0.0, OfKind<KelvinWake>(scene.GetWakes(), KELVIN_WAKE)[0]->amplitude);

    for (int i = 0; i < 1000; ++i) {
        // Sampled from -100 to about 270 in steps of 0.37, which covers negative input and points
        // between whole numbers.
        const double n = buoy->Noise(i * 0.37 - 100.0);
        ASSERT_GE(n, -1.0);
        ASSERT_LE(n, 1.0);
    }
    // The buoy's destructor has to remove both its wake and its decal while the ocean lives on.
    buoy.reset();
    EXPECT_TRUE(scene.GetWakes()->GetDisturbances().empty());
    EXPECT_TRUE(scene.GetOcean()->GetDecalManager()->GetDecals().empty());
}

TEST_F(WakeSourcesTest, SourcesOutliveTheirOceanSafely)
{
    // These are locals, so their destructors run at the end of the test, when the ocean is already
    // gone; those must cope with that as well as the updates below.
    TidalStreamWake buoy(scene.GetOcean(), 40.0, 2.0, 0.0, 5.0, true, true);
    RotorWash rotor(scene.GetOcean(), 10.0, true, true);
    WakeGenerator ship(scene.GetOcean(), WakeGeneratorParameters());
    // Six seconds give the sources time to put wakes and decals on the ocean, so that there is
    // something to let go of.
    for (double t = 1.0; t <= 6.0; t += 1.0) {
        buoy.Update(Vector3(), Vector3(1, 0, 0), 3.0, t);
        rotor.Update(Vector3(0, 0, 10), Vector3(0, 0, -1), 20.0, t);
        ship.Update(Vector3(t * 10.0, 0, 0), Vector3(1, 0, 0), 10.0, t);
    }
    scene.DestroyOcean();
    EXPECT_EQ(nullptr, buoy.GetOcean());
    // The decals go with the ocean, so the pointers to them must be cleared and not left dangling.
    EXPECT_EQ(nullptr, buoy.GetDecal());
    EXPECT_FALSE(buoy.IsKelvinWakeAdded());
    EXPECT_EQ(nullptr, rotor.GetOcean());
    EXPECT_EQ(nullptr, rotor.GetDecal(0));
    EXPECT_FALSE(ship.AreStaticsAdded());
    // With the ocean pointer cleared, a further update must return without touching the old
    // managers.
    buoy.Update(Vector3(), Vector3(1, 0, 0), 3.0, 7.0);
    rotor.Update(Vector3(0, 0, 10), Vector3(0, 0, -1), 20.0, 7.0);
}

} // namespace
