// Particle lifetimes, the floating origin and the live-system draw bracket.
#include <Marova/Camera.h>

#include "base/SeaFrame.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemManager.h"
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Marova;

namespace {

// Checks the lifetime arithmetic of ParticleSystem, the split of a camera position into origin and
// offset, and the order in which ParticleSystemManager calls its systems. RecordingSystem stands
// in for a real renderer and writes its setup, draw and restore calls to this one list, so the
// order across several systems can be compared. Expiry times link the parts: ComputeLifetime or a
// test sets them, and the manager draws the systems whose time has not come.
std::vector<std::string> g_calls;

// The overrides that load and start particles do nothing and report success, because the tests set
// expiry times directly or through ComputeLifetime and never emit a particle.
class RecordingSystem : public ParticleSystem {
public:
    RecordingSystem(Environment* environment, std::string name) : ParticleSystem(environment), name_(std::move(name))
    {
    }
    bool Initialize(void*, int, std::uint64_t) override { return true; }
    bool Start(double, double, const Vector3&, float, float, float, const Vector3&, float, float, float, void*,
               Camera*) override
    {
        return true;
    }
    bool StartMultiple(double, const PositionList&, const Vector3&, float, float, float, float, float, float, void*,
                       Camera*) override
    {
        return true;
    }
    // Setup, draw and restore pass on the true from Record, so the manager never meets a failing
    // system here.
    bool SetupState(double, const SeaFrame&, void*, Camera*) override { return Record("setup"); }
    bool Draw(void*, Camera*) override { return Record("draw"); }
    bool RestoreState(void*) override { return Record("restore"); }

private:
    // Joins the call and the system's name, as in "draw second", so one string tells both what
    // happened and to whom.
    bool Record(const char* what)
    {
        g_calls.push_back(std::string(what) + " " + name_);
        return true;
    }
    std::string name_;
};

} // namespace

class ParticleSystemTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
    // working environment.
    void SetUp() override
    {
        ASSERT_EQ(environment.GetInitializeResult(), SUCCEEDED);
        // The list is global and outlives the fixture, so calls recorded by an earlier test have
        // to be removed.
        g_calls.clear();
    }
    MarovaTest::InitializedEnvironment environment{FLAT_ZUP};
};

TEST_F(ParticleSystemTest, DefaultsAndLiveness)
{
    RecordingSystem system(environment.Get(), "a");
    EXPECT_EQ(system.GetExpiryTime(), 0.0);
    EXPECT_FLOAT_EQ(system.GetGravity(), 9.81f);
    EXPECT_EQ(system.GetDrawOffset(), -1);
    EXPECT_FALSE(system.IsLive(0.0));     // expiry 0 is never live
    EXPECT_FALSE(system.IsLive(-5.0));
    system.SetExpiryTime(10.0);
    // A system is live while the time is strictly before its expiry, so 9.99 passes and 10.0 does
    // not.
    EXPECT_TRUE(system.IsLive(9.99));
    EXPECT_FALSE(system.IsLive(10.0));    // expiry equal to the time
}

TEST_F(ParticleSystemTest, LifetimeIsTheEarlierOfFlightAndJitteredLifetime)
{
    RecordingSystem system(environment.Get(), "a");
    // From height 0 at speed v the flight lasts 2v/g.
    const double v = 9.81;
    // The arguments are the time now, the start height, the upward speed and the wanted lifetime.
    // The return value is that lifetime with up to a tenth of a second added or taken away; the
    // expiry time is set as a side effect.
    double jittered = system.ComputeLifetime(100.0, 0.0, v, 5.0);
    EXPECT_GE(jittered, 4.9);
    EXPECT_LE(jittered, 5.1);
    // The flight lasts 2 * 9.81 / 9.81 = 2 seconds, shorter than any lifetime from 4.9 to 5.1, so
    // the expiry is about 102. The divisor is a float as gravity is, hence the tolerance.
    EXPECT_NEAR(system.GetExpiryTime(), 100.0 + 2.0 * v / 9.81f, 1e-5);

    // A short lifetime ends first, jitter included.
    jittered = system.ComputeLifetime(100.0, 0.0, v, 1.0);
    EXPECT_GE(jittered, 0.9);
    EXPECT_LE(jittered, 1.1);
    // Ties the expiry to the returned number, so the jitter must be drawn once and used for both.
    EXPECT_DOUBLE_EQ(system.GetExpiryTime(), 100.0 + jittered);

    // Thrown up from a height, it falls back to that height.
    system.ComputeLifetime(0.0, 5.0, 0.0, 100.0);
    EXPECT_GT(system.GetExpiryTime(), 0.0);

    // Below its start with too little speed to come back: no solution.
    EXPECT_EQ(system.ComputeLifetime(100.0, -10.0, 1.0, 5.0), 0.0);
    // Expiry 0 is the value that is never live, so a system without a solution is not drawn.
    EXPECT_EQ(system.GetExpiryTime(), 0.0);
}

TEST_F(ParticleSystemTest, FloatingOriginOnFlatWorlds)
{
    Camera* camera = environment.SetDefaultCamera(
        MarovaTest::LookAlong(Vector3(123456.0, -7.0, 30.0), Vector3(1, 0, 0), Vector3(0, 0, 1)),
        MarovaTest::Perspective(1.0, 1.0, 1.0, 1000.0));
    // Starts away from zero so that an origin that was never written would be noticed.
    Vector3 origin(9, 9, 9), offset;
    ParticleSystem::ComputeFloatingOrigin(origin, offset, camera, environment.Get());
    EXPECT_EQ(origin.x, 0.0);
    EXPECT_EQ(origin.z, 0.0);
    // With the origin at zero the offset is the whole camera position, however far out the camera
    // is.
    EXPECT_NEAR(offset.x, 123456.0, 1e-6);
    EXPECT_NEAR(offset.y, -7.0, 1e-6);

    // Without an environment the shape of the world is unknown, and the output keeps what the
    // caller put there.
    Vector3 untouched(1, 2, 3);
    ParticleSystem::ComputeFloatingOrigin(untouched, offset, camera, nullptr);
    EXPECT_EQ(untouched.x, 1.0);
}

TEST(ParticleSystemRound, FloatingOriginSnapsToHundredKilometres)
{
    MarovaTest::InitializedEnvironment environment(SPHERICAL_ZUP);
    Camera* camera = environment.SetDefaultCamera(
        MarovaTest::LookAlong(Vector3(149999.0, -50001.0, 6371019.0), Vector3(1, 0, 0), Vector3(0, 0, 1)),
        MarovaTest::Perspective(1.0, 1.0, 1.0, 1000.0));
    Vector3 origin, offset;
    ParticleSystem::ComputeFloatingOrigin(origin, offset, camera, environment.Get());
    // Half a cell is added and the remainder of 100000 is dropped, which rounds to the nearest
    // cell. 149999 becomes 199999 and then 100000, and 6371019 becomes 6421019 and then 6400000.
    EXPECT_NEAR(origin.x, 100000.0, 1e-6);
    EXPECT_NEAR(origin.y, 0.0, 1e-6);   // fmod keeps the sign: -1 stays in the zero cell
    EXPECT_NEAR(origin.z, 6400000.0, 1e-6);
    EXPECT_NEAR(offset.x, 49999.0, 1e-6);
    EXPECT_NEAR(offset.y, -50001.0, 1e-6);
    // Origin plus offset gives the camera back. The offset is negative where the cell was rounded
    // up: 6371019 - 6400000 = -28981.
    EXPECT_NEAR(offset.z, -28981.0, 1e-6);
}

TEST_F(ParticleSystemTest, ManagerDrawsLiveSystemsInOneBracket)
{
    // dead keeps the default expiry of 0, and expired will end exactly at the time of the draw, so
    // both ways of not being live are in the list.
    RecordingSystem dead(environment.Get(), "dead"), first(environment.Get(), "first"),
        second(environment.Get(), "second"), expired(environment.Get(), "expired");
    first.SetExpiryTime(20.0);
    second.SetExpiryTime(30.0);
    expired.SetExpiryTime(10.0);
    // Declared after the systems, so it is destroyed before the objects whose addresses it is
    // given.
    ParticleSystemManager manager;
    // Room is reserved in advance, so that collecting the live systems in a frame need not
    // allocate up to this number.
    EXPECT_GE(manager.GetLiveSystems().capacity(), 1024u);

    manager.Draw(10.0, SeaFrame(), nullptr, nullptr);   // empty list: nothing
    EXPECT_TRUE(g_calls.empty());

    for (ParticleSystem* system : {static_cast<ParticleSystem*>(&dead), static_cast<ParticleSystem*>(&first),
                                   static_cast<ParticleSystem*>(&second), static_cast<ParticleSystem*>(&expired)})
        manager.AddParticleSystem(system);
    manager.Draw(10.0, SeaFrame(), nullptr, nullptr);
    // State is set up once and restored once for the whole group, both times by the first live
    // system, though second draws last. As dead was added first, the choice is by liveness and not
    // by place in the list.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"setup first", "draw first", "draw second", "restore first"}));

    g_calls.clear();
    // Both 20 and 30 have passed, so there is no one to open the bracket and setup and restore are
    // left out too.
    manager.Draw(40.0, SeaFrame(), nullptr, nullptr);   // none live
    EXPECT_TRUE(g_calls.empty());
    // The list is emptied between draws without giving up its memory.
    EXPECT_GE(manager.GetLiveSystems().capacity(), 1024u);
}
