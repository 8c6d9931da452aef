// Crest spray start positions over the nine tiles around the camera, and
// their start in the particle system.
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>
#include <Marova/SprayBounds.h>

#include "environment/SeaFrameAt.h"
#include "particles/SprayManager.h"
#include "support/ViewMatrices.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Marova;

namespace {

// Stubs the drawing side so that the base class's generating and emitting can run without a
// renderer, and lets a test plug in its own particle system.
class TestSprayManager : public SprayManager {
public:
    using SprayManager::SprayManager;
    bool DrawSprays(double, const SeaFrame&, const SprayBounds*, Stream*, Camera*) override { return true; }
    std::uint64_t GetParticleShader(Stream*, Camera*) override { return 0; }
    void SetParticleSystem(ParticleSystem* system) { particleSystem_ = system; }
};

// Notes what the spray manager asks of its particle system, in order.
class RecordingParticleSystem : public ParticleSystem {
public:
    using ParticleSystem::ParticleSystem;
    bool Initialize(void*, int, std::uint64_t) override { return true; }
    bool Start(double, double, const Vector3&, float, float, float, const Vector3&, float, float, float, void*,
               Camera*) override
    {
        return true;
    }
    // Keeps a copy of the positions and only those arguments the tests compare; the unnamed ones
    // are ignored.
    bool StartMultiple(double, const PositionList& positions, const Vector3& direction, float, float speed, float,
                       float, float size, float, void* context, Camera*) override
    {
        calls.push_back({"start", context});
        started = positions;
        startDirection = direction;
        startSpeed = speed;
        startSize = size;
        return true;
    }
    bool SetupState(double, const SeaFrame&, void* context, Camera*) override { return Note("setup", context); }
    bool Draw(void* context, Camera*) override { return Note("draw", context); }
    bool RestoreState(void* context) override { return Note("restore", context); }

    // Each call is stored with the context it received, so one comparison checks both the order
    // and that the same context reached every step.
    std::vector<std::pair<std::string, void*>> calls;
    PositionList started;
    Vector3 startDirection;
    float startSpeed = 0.0f;
    float startSize = 0.0f;

private:
    bool Note(const char* call, void* context)
    {
        calls.push_back({call, context});
        return true;
    }
};

} // namespace

// Builds a real environment and ocean without a renderer, then lets each test make spray managers
// over the ocean's projected grid. A test that changes a spray key calls MakeSpray again, so that
// a new manager is initialised under the new setting.
class SprayGeneration : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body but TearDown still runs, which is why the
        // pointers start as null.
        ASSERT_EQ(environment->Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
        Configuration::Set("fft-force-cpu", "yes");
        Configuration::Set("fft-enable-spray", "yes");
        Configuration::Set("fft-spray-threshold", "-1");   // every cell is a crest
        Configuration::Set("fft-spray-sparsity", "1");
        Configuration::Set("fft-spray-budget", "10");
        camera = environment->GetDefaultCamera();
        Look(Vector3(0, 0, 20));
        environment->SimulateSeaState(5.0, 0.0, false);
        ocean = Ocean::Create(environment, PHILLIPS, true, false, 0);
        ASSERT_NE(ocean, nullptr);
        // Runs the simulation once so that the tests work on a wave field at a known time.
        ocean->UpdateSimulation(1.0, nullptr);
    }

    void TearDown() override
    {
        // Reverse order of creation: the manager was initialised with the ocean's grid, and both
        // were made with the environment. Deleting a null pointer does nothing.
        delete spray;
        delete ocean;
        delete environment;
    }

    void Look(const Vector3& eye)
    {
        // The direction is fixed and only the eye varies. From 20 m up, the centre of the view
        // meets z = 0 at x = 100, y = 30, so there is sea in front of the camera.
        const Matrix4 view = MarovaTest::LookAlong(eye, Vector3(1, 0.3, -0.2), Vector3(0, 0, 1));
        const Matrix4 projection = MarovaTest::Perspective(1.2, 1.5, 1.0, 10000.0);
        camera->SetCameraMatrix(&view.elem[0][0]);
        camera->SetProjectionMatrix(&projection.elem[0][0]);
    }

    // The fixture owns the result, which stays valid until the next MakeSpray or TearDown.
    TestSprayManager* MakeSpray()
    {
        delete spray;
        spray = new TestSprayManager(environment);
        EXPECT_TRUE(spray->Initialize(ocean->GetProjectedGrid()));
        return spray;
    }

    // The environment holds no claim on this object: it is a member, so it outlives the
    // environment deleted in TearDown.
    ResourceLoader loader{HALVANE_RESOURCE_DIR "/ocean/"};
    Environment* environment = new Environment;
    Camera* camera = nullptr;
    Ocean* ocean = nullptr;
    TestSprayManager* spray = nullptr;
    // Tests pass these two lists to several calls in a row and expect each call to replace the old
    // contents, not append to them.
    ParticleSystem::PositionList positions;
    SprayPointVector points;
};

TEST_F(SprayGeneration, InitializeNeedsGridAndEnvironment)
{
    TestSprayManager orphan(nullptr);
    EXPECT_FALSE(orphan.Initialize(ocean->GetProjectedGrid()));
    TestSprayManager gridless(environment);
    EXPECT_FALSE(gridless.Initialize(nullptr));
    // After a failed Initialize the manager has no grid, and generating reports false.
    EXPECT_FALSE(gridless.GenerateSprays(positions, points, Vector3(), nullptr, camera));
}

TEST_F(SprayGeneration, SparsityOneKeepsEveryCandidateUntilTheBudgetIsPassed)
{
    MakeSpray();
    ASSERT_TRUE(spray->GenerateSprays(positions, points, Vector3(), nullptr, camera));
    EXPECT_FALSE(points.empty());
    // The check follows each crest point, which may add one position per
    // visible tile.
    EXPECT_GT(positions.size(), 10u);
    // With exactly 10 positions the budget is not yet passed, so one more crest point may add up
    // to nine, which gives 19 at most.
    EXPECT_LE(positions.size(), 10u + 9u);
    for (const Vector3& p : positions) {
        // The small tolerance absorbs rounding for positions right at the cull distance.
        EXPECT_LE((p - camera->GetPosition()).Length(), spray->GetCullDistance() + 1e-9);
        EXPECT_FALSE(camera->CullSphere(p, spray->GetParticleSize()));
    }
}

TEST_F(SprayGeneration, SparsityThinsTheCandidates)
{
    // A budget this large leaves sparsity as the setting that decides the count.
    Configuration::Set("fft-spray-budget", "1000000");
    MakeSpray();
    ASSERT_TRUE(spray->GenerateSprays(positions, points, Vector3(), nullptr, camera));
    const size_t all = positions.size();
    ASSERT_GT(all, 100u);

    Configuration::Set("fft-spray-sparsity", "4");
    MakeSpray();
    ASSERT_TRUE(spray->GenerateSprays(positions, points, Vector3(), nullptr, camera));
    // The limits bracket a quarter by a factor of two either way: of 800 candidates, more than 100
    // and fewer than 400 must remain.
    EXPECT_GT(positions.size(), all / 8);
    EXPECT_LT(positions.size(), all / 2);
}

TEST_F(SprayGeneration, LeadAndBoundsMoveAndLimitThePositions)
{
    Configuration::Set("fft-spray-budget", "1000000");
    MakeSpray();
    // Only the x range is narrow, so x is what the loop checks; the lead of 2 points straight up
    // and leaves x alone.
    SprayBounds bounds{Vector3(20, -1000, -100), Vector3(60, 1000, 100)};
    ASSERT_TRUE(spray->GenerateSprays(positions, points, Vector3(0, 0, 2), &bounds, camera));
    ASSERT_FALSE(positions.empty());
    for (const Vector3& p : positions) {
        EXPECT_GE(p.x, 20.0);
        EXPECT_LE(p.x, 60.0);
    }

    SprayBounds nowhere{Vector3(1e6, 1e6, 1e6), Vector3(2e6, 2e6, 2e6)};
    // Finding no position is still a success: the call returns true and leaves the list empty.
    EXPECT_TRUE(spray->GenerateSprays(positions, points, Vector3(), &nowhere, camera));
    EXPECT_TRUE(positions.empty());
}

TEST_F(SprayGeneration, NothingForAHighCameraOrWithSprayOff)
{
    MakeSpray();
    Look(Vector3(0, 0, 1500));   // above the 1000 m cull distance
    EXPECT_TRUE(spray->GenerateSprays(positions, points, Vector3(), nullptr, camera));
    EXPECT_TRUE(positions.empty());

    Configuration::Set("fft-enable-spray", "no");
    MakeSpray();
    // Back to the low camera, so that the empty result comes from the switch and not from the
    // height. Unlike the high camera, spray turned off makes the call return false.
    Look(Vector3(0, 0, 20));
    EXPECT_FALSE(spray->GenerateSprays(positions, points, Vector3(), nullptr, camera));
    EXPECT_TRUE(positions.empty());
}

TEST_F(SprayGeneration, EmittingStartsTheCrestsAlongTheWavesAtTheWindsSpeedThenDrawsTheRing)
{
    Configuration::Set("fft-spray-particle-size-ref-speed", "2.5");
    auto* system = new RecordingParticleSystem(environment);  // owned by the manager
    MakeSpray()->SetParticleSystem(system);
    // Only the address matters: it serves as a recognisable token, and the recording system never
    // reads through it.
    int context = 0;
    // The sea the ocean hands down: the environment's wind at the camera.
    auto sea = [this](float waveDirection) {
        SeaFrame frame = SeaFrameAt(*environment, camera);
        frame.waveDirection = waveDirection;
        return frame;
    };
    ASSERT_TRUE(spray->EmitAndDrawSprays(1.0, sea(1.5707963f), nullptr, positions, points, &context, camera));
    // State is set up after the new particles start and restored after the draw.
    const std::vector<std::pair<std::string, void*>> sequence = {
        {"start", &context}, {"setup", &context}, {"draw", &context}, {"restore", &context}};
    EXPECT_EQ(system->calls, sequence);
    ASSERT_FALSE(positions.empty());
    ASSERT_EQ(system->started.size(), positions.size());
    EXPECT_EQ((system->started[0] - positions[0]).Length(), 0.0);
    EXPECT_EQ((system->started.back() - positions.back()).Length(), 0.0);
    // Waves travelling towards 90 degrees throw their spray towards -x.
    EXPECT_NEAR(system->startDirection.x, -1.0, 1e-6);
    EXPECT_NEAR(system->startDirection.y, 0.0, 1e-6);
    double windSpeed = 0.0, windDirection = 0.0, fetch = 0.0;
    environment->GetWind(camera->GetPosition(), windSpeed, windDirection, fetch);
    // With no wind, the speed and size expectations below would compare zero with zero and prove
    // nothing.
    ASSERT_GT(windSpeed, 0.0);
    EXPECT_FLOAT_EQ(system->startSpeed, static_cast<float>(windSpeed * spray->GetVelocity()));
    // Size grows in proportion to the wind over the reference speed: a wind of 5 against 2.5
    // doubles the configured size.
    EXPECT_FLOAT_EQ(system->startSize, static_cast<float>(windSpeed / 2.5 * spray->GetParticleSize()));

    Configuration::Set("fft-scale-spray-with-wind", "no");
    // A fresh recorder is needed each time, because MakeSpray deletes the old manager, and the old
    // recorder belongs to it.
    system = new RecordingParticleSystem(environment);
    MakeSpray()->SetParticleSystem(system);
    ASSERT_TRUE(spray->EmitAndDrawSprays(1.0, sea(0.0f), nullptr, positions, points, &context, camera));
    EXPECT_FLOAT_EQ(system->startSize, spray->GetParticleSize()) << "the configured size, whatever the wind";

    Configuration::Set("fft-enable-spray", "no");
    system = new RecordingParticleSystem(environment);
    MakeSpray()->SetParticleSystem(system);
    EXPECT_FALSE(spray->EmitAndDrawSprays(1.0, sea(0.0f), nullptr, positions, points, &context, camera));
    EXPECT_TRUE(system->calls.empty()) << "nothing started or drawn";
}

// A particle count that no memory holds (the renderers' buffers are sized
// from it) is refused with one line, and the default used.
TEST_F(SprayGeneration, ParticleCountsBeyondMemoryFallBackToTheDefault)
{
    // The first two values lie outside the range at either end; 1048576 is the upper limit itself
    // and must be accepted.
    for (const auto& [value, used] : {std::pair{"2147483647", 10000}, {"-10", 10000}, {"1048576", 1048576}}) {
        SCOPED_TRACE(value);
        // Created anew on each pass and before MakeSpray, so it holds the messages of this value
        // alone.
        TestSupport::MessageCapture messages;
        Configuration::Set("fft-max-sprays", value);
        EXPECT_EQ(MakeSpray()->GetMaximumSprays(), used);
        // The message must appear exactly when the value is refused. A used count of 10000 stands
        // for refusal here, so a row that validly asks for 10000 would break this check.
        EXPECT_EQ(messages.DebugHas(std::string("MAROVA: fft-max-sprays must be from 0 to 1048576 (got ") + value
                                    + "); using 10000.\n"),
                  used == 10000)
            << messages.DebugText();
    }
}
