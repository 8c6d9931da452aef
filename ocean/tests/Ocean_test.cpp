// The ocean on the no-renderer type, end to end from the resource folder:
// creation, simulation, height and intersection queries, reflection
// matrices, decals and the wake sources it keeps.
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>
#include <Marova/WakeGenerator.h>
#include <Marova/WindFetch.h>

#include "base/EnvironmentRendererHelper.h"
#include "water/FFTWaterModel.h"
#include "environment/OceanRendererRegistry.h"
#include "grid/ProjectedGrid.h"
#include "environment/RendererHelperRegistry.h"
#include "wakes/WakeManager.h"
#include "support/ViewMatrices.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Marova;

// Runs an Ocean on an environment of type NO_RENDERER, so that its answers can be checked with no
// graphics device. Build initialises the environment, aims its default camera, gives it a sea
// state and then creates the ocean; tests that need another quality, wave type or renderer do
// those steps themselves. The fixture holds environment and ocean as raw pointers that TearDown
// deletes, so a test that deletes one of them sets its pointer to null. Refusals are seen as a
// return value together with a line in the captured messages.
class NoRendererOcean : public testing::Test {
protected:
    // Returns void because ASSERT_EQ leaves the function it stands in. A failed initialisation
    // ends Build but not the calling test, which is why callers check ocean for null before using
    // it.
    void Build(CoordinateSystem system, const Vector3& eye, const Vector3& forward, const Vector3& up)
    {
        ASSERT_EQ(environment->Initialize(system, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
        Camera* camera = environment->GetDefaultCamera();
        const Matrix4 view = MarovaTest::LookAlong(eye, forward, up);
        const Matrix4 projection = MarovaTest::Perspective(1.0, 1.5, 1.0, 100000.0);
        // The address of the first element is passed, so the callee reads the matrix as a plain
        // run of numbers in row order.
        camera->SetCameraMatrix(&view.elem[0][0]);
        camera->SetProjectionMatrix(&projection.elem[0][0]);
        // Comes before Create so that the sea has something to make waves from.
        // HeightsMatchTheWaterModel needs at least one height above 0.001 and would fail on a calm
        // sea.
        environment->SimulateSeaState(6.0, 0.3, false);
        ocean = Ocean::Create(environment, JONSWAP, true, false, 0);
    }

    // The ocean goes before the environment it was created on. Deleting null does nothing, so this
    // also works after a test that has deleted one of them and cleared the pointer.
    void TearDown() override
    {
        delete ocean;
        delete environment;
    }

    // Declared first, so it is built before the environment and destroyed after it, and messages
    // from both ends of the environment's life fall within its lifetime.
    TestSupport::MessageCapture messages;
    // Handed to Initialize by address. It is a member, so it is destroyed after TearDown has
    // deleted the environment and the ocean.
    ResourceLoader loader{HALVANE_RESOURCE_DIR "/ocean/"};
    // GoogleTest makes a new fixture for each test, so no test sees the environment of another.
    Environment* environment = new Environment;
    Ocean* ocean = nullptr;
};

// What needs no device is there (grid, water model, wake manager), while what draws (lighting
// model, spray, decals, god rays) is a null pointer. Code that takes these from an ocean must
// check them first.
TEST_F(NoRendererOcean, CreateBuildsTheNeutralPartsOnly)
{
    Build(FLAT_ZUP, Vector3(0, 0, 30), Vector3(1, 0, -0.2), Vector3(0, 0, 1));
    ASSERT_NE(ocean, nullptr);
    EXPECT_TRUE(ocean->IsInitialized());
    ASSERT_NE(ocean->GetProjectedGrid(), nullptr);
    // dynamic_cast gives null both for a missing model and for one of another class, so this one
    // check covers both.
    EXPECT_NE(dynamic_cast<FFTWaterModel*>(ocean->GetWaterModel()), nullptr);
    EXPECT_NE(ocean->GetWakeManager(), nullptr);
    // Compares addresses: the grid must use the wake manager of its ocean, not one of its own, or
    // wakes given to the ocean would not reach the grid.
    EXPECT_EQ(ocean->GetProjectedGrid()->GetWakeManager(), ocean->GetWakeManager());
    EXPECT_EQ(ocean->GetProjectedGrid()->GetLightingModel(), nullptr);
    EXPECT_EQ(ocean->GetSprayManager(), nullptr);
    EXPECT_EQ(ocean->GetDecalManager(), nullptr);
    EXPECT_EQ(ocean->GetGodRays(), nullptr);
    EXPECT_EQ(ocean->GetProjectedGrid()->GetGridResolution(), 513);
    EXPECT_EQ(ocean->GetProjectedGrid()->GetMeshResolution(), 512);
    EXPECT_TRUE(ocean->IsThreadSafe());
    const char* detail = nullptr;
    // The quality passed to Create decides this setting: 0 leaves "no" here, and
    // QualityScalesTheGridResolutions finds "yes" for 2.
    ASSERT_TRUE(Configuration::GetString("detail-displacement", &detail));
    EXPECT_STREQ(detail, "no");

    // Without spray, decals or god rays every road still runs.
    ocean->SetupContext(nullptr, nullptr);
    // These calls pass null contexts and ask for each optional part by a true flag, so a missing
    // null check on one of the absent parts would crash here.
    ocean->Draw(1.0, true, true, true, nullptr, nullptr);
    ocean->DrawRaw(1.5, true, true, true, nullptr, nullptr);
    EXPECT_TRUE(ocean->SetPatchShader(2.0, 12, 0, false, nullptr, false, nullptr, nullptr) == false);
    ocean->UnsetPatchShader(2.0, nullptr, false, nullptr, nullptr);
    EXPECT_FALSE(ocean->ReloadShaders(UserShaderList(), false, false, false, true, true));
    // There is no decal manager to hold a decal, so the caller gets null and must be ready for it.
    EXPECT_EQ(ocean->AddDecal(1, 10.0, Vector3()), nullptr);
}

// Each quality step doubles both sizes. From the defaults 513 and 512, quality 2 gives 513 * 4 =
// 2052 and 512 * 4 = 2048.
TEST_F(NoRendererOcean, QualityScalesTheGridResolutions)
{
    // Build is not used because it creates its ocean at quality 0.
    ASSERT_EQ(environment->Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    Configuration::Set("fft-force-cpu", "yes");
    ocean = Ocean::Create(environment, PHILLIPS, false, false, 2);
    ASSERT_NE(ocean, nullptr);
    EXPECT_EQ(ocean->GetProjectedGrid()->GetGridResolution(), 2052);
    EXPECT_EQ(ocean->GetProjectedGrid()->GetMeshResolution(), 2048);
    const char* detail = nullptr;
    ASSERT_TRUE(Configuration::GetString("detail-displacement", &detail));
    EXPECT_STREQ(detail, "yes");
}

// Sizes that no memory holds, or no grid can be made of, are refused with one
// line naming the key, and the default is used (and kept in the
// configuration): 2147483647 ended the process on an escaped length_error,
// 65536 asked for tens of gigabytes, and a depth texture of 2^28 reached the
// driver.
TEST_F(NoRendererOcean, ConfiguredSizesBeyondMemoryFallBackToTheirDefaults)
{
    ASSERT_EQ(environment->Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    Configuration::Set("fft-force-cpu", "yes");
    // One row sets one key and then checks all three sizes, so that a refusal of one key is also
    // seen to leave the other two alone.
    struct Case {
        const char* key;
        const char* value;
        int quality;
        int grid, mesh, depth;  // what the ocean then uses
        const char* message;    // null: the value is kept
    };
    // The upper limit holds for the size after scaling: 4096 / 4 = 1024 is the largest grid value
    // at quality 2, and it is accepted and gives 4096. A refused value is replaced before scaling,
    // so 65536 at quality 2 ends as 513 * 4 = 2052. At quality 1 the refused mesh size ends as 512
    // * 2 = 1024 beside a grid of 513 * 2 = 1026. The depth texture keeps 512 at each quality, so
    // it is not scaled.
    const Case cases[] = {
        {"default-grid-resolution", "2147483647", 0, 513, 512, 512,
         "default-grid-resolution must be from 2 to 4096 (got 2147483647); using 513."},
        {"default-grid-resolution", "65536", 2, 2052, 2048, 512,
         "default-grid-resolution must be from 2 to 1024 at quality 2 (got 65536); using 513."},
        {"default-grid-resolution", "1", 0, 513, 512, 512, "default-grid-resolution must be from 2 to 4096 (got 1)"},
        {"mesh-grid-resolution", "-512", 1, 1026, 1024, 512,
         "mesh-grid-resolution must be from 2 to 2048 at quality 1 (got -512); using 512."},
        {"depth-texture-size", "268435456", 0, 513, 512, 512,
         "depth-texture-size must be from 1 to 16384 (got 268435456); using 512."},
        {"depth-texture-size", "0", 0, 513, 512, 512, "depth-texture-size must be from 1 to 16384 (got 0)"},
        {"default-grid-resolution", "1024", 2, 4096, 2048, 512, nullptr},
        {"mesh-grid-resolution", "2", 0, 513, 2, 512, nullptr},
        {"depth-texture-size", "16384", 0, 513, 512, 16384, nullptr},
    };
    for (const Case& c : cases) {
        // Puts the key and value into each failure report, since the rows share the same check
        // lines.
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Cleared for each row, or the refusals of earlier rows would be counted again below.
        messages.debug.clear();
        // Must come before Create, which reads the sizes while it builds the grid.
        Configuration::Set(c.key, c.value);
        ocean = Ocean::Create(environment, PHILLIPS, false, false, c.quality);
        ASSERT_NE(ocean, nullptr);
        EXPECT_EQ(ocean->GetProjectedGrid()->GetGridResolution(), c.grid);
        EXPECT_EQ(ocean->GetProjectedGrid()->GetMeshResolution(), c.mesh);
        EXPECT_EQ(ocean->GetProjectedGrid()->GetDepthTextureSize(), c.depth);
        int refusals = 0;
        // The comparison adds 1 for a matching line and 0 otherwise. The searched words are common
        // to the refusals of all three keys, so a second complaint about some other key would
        // raise the count to 2 and fail.
        for (const std::string& line : messages.debug) refusals += line.find(" must be from ") != std::string::npos;
        EXPECT_EQ(refusals, c.message ? 1 : 0) << messages.DebugText();
        if (c.message) {
            // Some rows give just the start of the message, so this looks for the text within a
            // line and does not compare whole lines.
            EXPECT_TRUE(messages.DebugContains(std::string("MAROVA: ") + c.message)) << messages.DebugText();
        }
        // Each row needs its own ocean because the sizes are taken at creation. The pointer is
        // cleared at once so that TearDown does not delete it again if a later assertion leaves
        // the test.
        delete ocean;
        ocean = nullptr;
        // A refused size leaves the default in the configuration.
        const char* left = nullptr;
        ASSERT_TRUE(Configuration::GetString(c.key, &left));
        // The grid default is 513, one more than the 512 shared by the mesh and the depth texture.
        const char* defaultSize = std::string(c.key) == "default-grid-resolution" ? "513" : "512";
        EXPECT_STREQ(left, c.message ? defaultSize : c.value);
        // Puts the default back so that the next row changes one key alone. Without it the
        // accepted grid size 1024 would carry over into the mesh row after it, which expects 513.
        Configuration::Set(c.key, defaultSize);
    }
}

// A null environment is answered with a null ocean and a message, and the check must come before
// anything is read from the environment.
TEST_F(NoRendererOcean, NullEnvironmentIsRefused)
{
    EXPECT_EQ(Ocean::Create(nullptr, PHILLIPS, false, false, 0), nullptr);
    EXPECT_TRUE(messages.DebugContains("Null environment passed into Ocean::Create"));
}

// An environment that did not initialise gets no ocean, nor do types and
// qualities outside 0..2.
TEST_F(NoRendererOcean, CreateRefusesWhatCannotMakeAnOcean)
{
    // The null device makes a Direct3D initialisation fail with NO_DEVICE, which leaves an
    // environment object that exists but cannot be used.
    EXPECT_EQ(environment->Initialize(FLAT_ZUP, DIRECTX11, &loader, nullptr, false), NO_DEVICE);
    EXPECT_EQ(Ocean::Create(environment, PHILLIPS, false, false, 0), nullptr);
    EXPECT_TRUE(messages.DebugContains("The environment passed into Ocean::Create has not been initialized successfully."));
    // The state of the environment is checked before a renderer is looked up, so the message of
    // that later step must not appear.
    EXPECT_FALSE(messages.DebugContains("Invalid renderer in Ocean constructor."));

    // A failed Initialize does not spoil the object: the same environment can be initialised again
    // with another renderer.
    ASSERT_EQ(environment->Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    // The cast makes a value one past the last valid type, as a host passing a plain integer
    // could.
    EXPECT_EQ(Ocean::Create(environment, static_cast<WaterModelType>(3), false, false, 0), nullptr);
    EXPECT_TRUE(messages.DebugContains("Invalid water model type passed into Ocean::Create; valid values are 0-2."));
    // The two values next to the valid range 0..2, one on each side, so an error by one in either
    // bound is noticed.
    for (int quality : {-1, 3}) {
        // Without this the message left by -1 would also satisfy the check for 3.
        messages.debug.clear();
        EXPECT_EQ(Ocean::Create(environment, PHILLIPS, false, false, quality), nullptr);
        EXPECT_TRUE(messages.DebugContains("Invalid quality passed into Ocean::Create; valid values are 0-2."));
    }
}

namespace {

// Lets a Direct3D environment initialise (with a stand-in device) whose
// ocean renderer the test has taken out of the registry.
class IdleHelper : public EnvironmentRendererHelper {
public:
    // Returning true is enough for Initialize to succeed, and the device pointer is never looked
    // at.
    bool Initialize() override { return true; }
};

// Has the form the registry expects of a factory. The new object is not kept here, so it passes to
// whoever calls the factory.
EnvironmentRendererHelper* MakeIdleHelper(Environment&) { return new IdleHelper; }

} // namespace

TEST_F(NoRendererOcean, UnregisteredRendererIsInvalid)
{
    // Register hands back the entry it replaces. It is kept because the registry is shared by the
    // whole process and must be put back for the tests that follow.
    const RendererHelperRegistry::Factory previous = RendererHelperRegistry::Register(DIRECTX11, MakeIdleHelper);
    // Registering null takes the renderer away, so the environment can initialise while the ocean
    // finds nothing to draw with.
    const OceanRendererFactory* renderer = OceanRendererRegistry::Register(DIRECTX11, nullptr);
    // Gives a non-null address to pass as the device, since a null one ends in NO_DEVICE as in the
    // test above. Its value has no meaning.
    int device = 0;
    ASSERT_EQ(environment->Initialize(FLAT_ZUP, DIRECTX11, &loader, &device, false), SUCCEEDED);
    ocean = Ocean::Create(environment, PHILLIPS, false, false, 0);
    // Both registries are put back before the results are checked.
    RendererHelperRegistry::Register(DIRECTX11, previous);
    OceanRendererRegistry::Register(DIRECTX11, renderer);
    EXPECT_EQ(ocean, nullptr);
    // Two messages come from one failure: the constructor reports the missing renderer, then the
    // creation of the grid and models reports that it could not go on. Create turns this into null
    // and no half-built ocean gets out.
    EXPECT_TRUE(messages.DebugContains("Invalid renderer in Ocean constructor."));
    EXPECT_TRUE(messages.DebugContains("Unable to create grid and associated models."));
}

// What the host can hand the ocean and its environment that no one can mean
// is refused, so the sea stays a sea and its heights stay numbers.
TEST_F(NoRendererOcean, NonsenseSettingsLeaveTheSeaFinite)
{
    Build(FLAT_ZUP, Vector3(0, 0, 30), Vector3(1, 0, -0.2), Vector3(0, 0, 1));
    ASSERT_NE(ocean, nullptr);
    // Remembered so that the refused calls can be shown to leave the old value in place, not some
    // default or clamped one.
    const float choppiness = ocean->GetWaterModel()->GetChoppiness();
    const double nan = std::nan("");
    messages.debug.clear();
    // Setters are tried with a NaN as well as with a negative number, because comparisons such as
    // "less than 0" are false for NaN and need a separate check.
    ocean->SetChoppiness(float(nan));
    ocean->SetChoppiness(-1.0f);
    ocean->SetDisplacementDampingDistance(nan);
    ocean->SetDisplacementDampingDistance(-5.0);
    ocean->SetPlanarReflectionBlend(float(nan));
    // Only the speed is changed, so the refusal can be laid to that one field. The same object
    // serves again below with a finite but impossible speed.
    WindFetch gale;
    gale.speed = nan;
    environment->AddWindFetch(gale, false);
    environment->SimulateSeaState(nan, 0.0, false);
    environment->AddSwell(100.0f, float(nan), 0.0f, 0.0f, false);
    environment->AddSwell(100.0f, 2.0f, 0.0f, float(nan), false);
    gale.speed = 1e9;  // faster than sound
    environment->AddWindFetch(gale, false);
    environment->AddSwell(100.0f, 1e9f, 0.0f, 0.0f, false);
    // One message for each of the eleven calls above: five on the ocean and six on the
    // environment. A call that was accepted, or that complained twice, would change the count.
    EXPECT_EQ(messages.debug.size(), 11u);
    EXPECT_TRUE(messages.DebugContains("Ocean::SetChoppiness ignored: the choppiness must be a finite number of 0 or "
                                       "more (got nan)."));
    EXPECT_EQ(ocean->GetWaterModel()->GetChoppiness(), choppiness);
    EXPECT_EQ(ocean->GetDisplacementDampingDistance(), 1000.0);

    // A time that is no number leaves the sea where it was, and the heights
    // queried after it (which all missed) stay numbers.
    ocean->UpdateSimulation(4.0, nullptr);
    messages.debug.clear();
    ocean->UpdateSimulation(nan, nullptr);
    // Draw and DrawRaw take a time of their own, so each needs the same check as UpdateSimulation.
    // The two infinities cover both signs.
    ocean->Draw(std::numeric_limits<double>::infinity(), true, true, true, nullptr, nullptr);
    ocean->DrawRaw(-std::numeric_limits<double>::infinity(), true, true, true, nullptr, nullptr);
    EXPECT_EQ(messages.debug.size(), 3u) << messages.DebugText();
    EXPECT_TRUE(messages.DebugHas("MAROVA: Ocean::UpdateSimulation ignored the time: it must be a finite number (got "
                                  "nan); the sea stays as it was.\n"));
    EXPECT_TRUE(messages.DebugContains("MAROVA: Ocean::Draw ignored the time: it must be a finite number (got inf)"));
    for (double x : {13.0, 220.0}) {
        // Starts as NaN so that a query that returns true without writing the height fails the
        // finite check.
        float height = std::nanf("");
        Vector3 normal;
        ASSERT_TRUE(ocean->GetHeight(Vector3(x, 5, 50), Vector3(0, 0, -1), height, normal, true, true, true, true,
                                     nullptr, false, nullptr));
        EXPECT_TRUE(std::isfinite(height));
        // A loose bound: it catches a sea blown up by a nonsense wind or swell that is still
        // finite.
        EXPECT_LT(std::fabs(height), 10.0f);
    }
}

// The sea runs on the host's time times (1 + "wave-time-adjustment"). A value
// that is no number, or whose product with the time overflows, made every
// height query fail ("NaN detected"); it is reported once, and 0 is used and
// kept in the configuration.
TEST_F(NoRendererOcean, WaveTimeAdjustmentIsHeldToWhatKeepsTheSeaANumber)
{
    // Used for the environment and its sea state. The ocean it makes is thrown away because the
    // adjustment is read at creation, and each row makes a new one.
    Build(FLAT_ZUP, Vector3(0, 0, 30), Vector3(1, 0, -0.2), Vector3(0, 0, 1));
    delete ocean;
    ocean = nullptr;
    struct Case {
        const char* value;
        bool refused;
        double used;
    };
    // The limits are -1000 and 1000 inclusive, and 1001 lies just outside. At time 3 the factor
    // for 1e+308 would give about 3e308, beyond the largest double of about 1.8e308. The accepted
    // -1 gives the factor 0, so the sea stands still, and 1000 turns time 3 into 3003.
    const Case cases[] = {{"nan", true, 0.0},     {"inf", true, 0.0},     {"-inf", true, 0.0},
                          {"1e+308", true, 0.0},  {"-1e+308", true, 0.0}, {"1001", true, 0.0},
                          {"-1", false, -1.0},    {"1000", false, 1000.0}};
    Configuration::Set("fft-force-cpu", "yes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Configuration::Set("wave-time-adjustment", c.value);
        messages.debug.clear();
        ocean = Ocean::Create(environment, JONSWAP, true, false, 0);
        ASSERT_NE(ocean, nullptr);
        EXPECT_EQ(ocean->GetWaveTimeAdjustment(), c.used);
        ocean->UpdateSimulation(3.0, nullptr);
        for (double x : {13.0, 57.5}) {
            // NaN at the start, so nothing left over from an earlier query can look like a result.
            float height = NAN;
            Vector3 normal;
            EXPECT_TRUE(ocean->GetHeight(Vector3(x, 7, 50), Vector3(0, 0, -1), height, normal, false, false, true,
                                         true, nullptr, false, nullptr))
                << "at x " << x;
        }
        int refusals = 0;
        // Counts the lines naming the key, which shows that the refusal is reported at creation
        // and not repeated by the simulation or the queries.
        for (const std::string& line : messages.debug) refusals += line.find("wave-time-adjustment") != std::string::npos;
        EXPECT_EQ(refusals, c.refused ? 1 : 0) << messages.DebugText();
        if (c.refused) {
            EXPECT_TRUE(messages.DebugHas(std::string("MAROVA: wave-time-adjustment must be from -1000 to 1000 (got ") +
                                          c.value + "); using 0.\n"));
        }
        EXPECT_FALSE(messages.DebugContains("NaN detected"));
        delete ocean;
        ocean = nullptr;
        // A refused value leaves 0 behind, which the next ocean takes without a word.
        double left = NAN;
        // left starts as NaN, which equals nothing, so a key missing from the configuration fails
        // the comparison below.
        Configuration::GetDouble("wave-time-adjustment", &left);
        EXPECT_EQ(left, c.used);
    }
}

// Asks for the same heights in two ways, through the ocean with a ray from above and straight from
// the water model at the point below, and expects them to agree.
TEST_F(NoRendererOcean, HeightsMatchTheWaterModel)
{
    Build(FLAT_ZUP, Vector3(0, 0, 30), Vector3(1, 0, -0.2), Vector3(0, 0, 1));
    ASSERT_NE(ocean, nullptr);
    ocean->UpdateSimulation(3.0, nullptr);
    ProjectedGrid* grid = ocean->GetProjectedGrid();
    WaterModel* model = ocean->GetWaterModel();
    Camera* camera = environment->GetDefaultCamera();

    bool sawWaves = false;
    for (double x : {13.0, 57.5, 140.25}) {
        // A point at sea level. The ray starts 50 above it and goes straight down, so both queries
        // are about the same x and y.
        const Vector3 point(x, 7.0, 0.0);
        float height = 0.0f;
        Vector3 normal, surface;
        ASSERT_TRUE(ocean->GetHeight(point + Vector3(0, 0, 50), Vector3(0, 0, -1), height, normal, false, false,
                                     true, true, &surface, false, nullptr));
        Vector3 expectedNormal;
        const float expected = model->GetHeight(point, grid, expectedNormal, true, camera);
        // In deep water the shallow-water attenuation is 1.
        EXPECT_NEAR(height, expected, 1e-4f);
        EXPECT_NEAR(normal.z, expectedNormal.z, 1e-5);
        // Sea level is z = 0 in this world, so the z of the surface point is the wave height
        // itself.
        EXPECT_NEAR(surface.z, height, 1e-4);
        EXPECT_NEAR(normal.Length(), 1.0, 1e-9);
        // One visible wave among the three points is enough. Without this check a sea that stayed
        // flat would pass, as zero equals zero in both queries.
        sawWaves = sawWaves || std::fabs(expected) > 1e-3f;
    }
    EXPECT_TRUE(sawWaves);

    // The reverse ray only with autoFlip.
    float height = 0.0f;
    Vector3 normal;
    // The ray starts above the sea and points up, so it misses. The second call differs in one
    // argument, autoFlip, which lets the ray be turned round to find the water below.
    EXPECT_FALSE(ocean->GetHeight(Vector3(10, 0, 50), Vector3(0, 0, 1), height, normal, false, false, false, true,
                                  nullptr, false, nullptr));
    EXPECT_TRUE(ocean->GetHeight(Vector3(10, 0, 50), Vector3(0, 0, 1), height, normal, false, false, false, true,
                                 nullptr, true, nullptr));

    // Beyond the damping distance the visual height is flat.
    const double far = ocean->GetDisplacementDampingDistance() + 100.0;
    Vector3 surface;
    ASSERT_TRUE(ocean->GetHeight(Vector3(far, 0, 50), Vector3(0, 0, -1), height, normal, true, true, false, true,
                                 &surface, false, nullptr));
    // Compared exactly: past the distance the waves are removed altogether, not just made small.
    EXPECT_EQ(height, 0.0f);
    EXPECT_NEAR(normal.z, 1.0, 1e-12);
    EXPECT_NEAR(surface.x, far, 1e-6);
}

TEST_F(NoRendererOcean, IntersectionAndAboveWater)
{
    Build(FLAT_ZUP, Vector3(0, 0, 30), Vector3(1, 0, -0.2), Vector3(0, 0, 1));
    ASSERT_NE(ocean, nullptr);
    Vector3 hit;
    // The hit lies on the level sea at z = 0 and no simulation has run before it, unlike
    // GetHeight, which adds the waves.
    ASSERT_TRUE(ocean->GetIntersection(Vector3(5, 6, 40), Vector3(0, 0, -1), hit, nullptr));
    EXPECT_NEAR(hit.x, 5.0, 1e-9);
    EXPECT_NEAR(hit.z, 0.0, 1e-9);
    EXPECT_FALSE(ocean->GetIntersection(Vector3(5, 6, 40), Vector3(0, 0, 1), hit, nullptr));

    // Null stands for the environment's default camera, which Build placed 30 above the sea.
    EXPECT_TRUE(ocean->IsCameraAboveWater(nullptr));
    // A second camera, so the answer can be shown to follow the camera passed in while the default
    // one stays above water.
    Camera* diver = environment->CreateCamera();
    const Matrix4 view = MarovaTest::LookAlong(Vector3(0, 0, -30), Vector3(1, 0, 0), Vector3(0, 0, 1));
    diver->SetCameraMatrix(&view.elem[0][0]);
    EXPECT_FALSE(ocean->IsCameraAboveWater(diver));
}

TEST_F(NoRendererOcean, ReflectionAboutAFlatSea)
{
    // The eye is off the origin in x and y, which would show up in the matrix if the camera's
    // position leaked into a mirror that depends on the sea plane alone.
    Build(FLAT_ZUP, Vector3(3, 4, 30), Vector3(1, 0, 0), Vector3(0, 0, 1));
    ASSERT_NE(ocean, nullptr);
    Matrix4 reflection;
    Matrix3 texture;
    ASSERT_TRUE(ocean->ComputeReflectionMatrices(reflection, texture, nullptr));
    // Mirroring at z = 0 turns the sign of z and leaves x and y. The last row, which holds the
    // translation, stays zero because the plane goes through the origin.
    const Matrix4 mirror(1, 0, 0, 0,
                         0, 1, 0, 0,
                         0, 0, -1, 0,
                         0, 0, 0, 1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(reflection.elem[i][j], mirror.elem[i][j], 1e-12) << i << j;

    // The view direction lands in the middle of the reflection texture
    // (Direct3D-style rows for every non-OpenGL type: t runs downwards).
    const Vector3 forward = Vector3(1, 0, 0).MultiplyMatrix(texture);
    // Half way across gives 0.5, and half way down gives -0.5 because t carries the minus sign of
    // the downward direction.
    EXPECT_NEAR(forward.x, 0.5, 1e-9);
    EXPECT_NEAR(forward.y, -0.5, 1e-9);

    // Nothing below a camera under the sea.
    Camera* diver = environment->CreateCamera();
    const Matrix4 view = MarovaTest::LookAlong(Vector3(0, 0, -30), Vector3(1, 0, 0), Vector3(0, 0, 1));
    diver->SetCameraMatrix(&view.elem[0][0]);
    // The caller gets false and must not use the matrices, which here still hold the values of the
    // first call.
    EXPECT_FALSE(ocean->ComputeReflectionMatrices(reflection, texture, diver));
}

TEST_F(NoRendererOcean, ReflectionAboutARoundSeaIsOffsetByTheRadius)
{
    Configuration::Set("fft-force-cpu", "yes");
    const double radius = 6371009.0;
    // The camera stands over the pole, where up is the z axis, so the mirror plane touches the
    // sphere at z = radius.
    Build(SPHERICAL_ZUP, Vector3(0, 0, radius + 20.0), Vector3(1, 0, 0), Vector3(0, 0, 1));
    ASSERT_NE(ocean, nullptr);
    Matrix4 reflection;
    Matrix3 texture;
    ASSERT_TRUE(ocean->ComputeReflectionMatrices(reflection, texture, nullptr));
    EXPECT_NEAR(reflection.elem[2][2], -1.0, 1e-9);
    // At a plane z = R the mirror is z' = 2R - z, so the translation is 2 * 6371009 = 12742018. It
    // stands in row 3 because points are row vectors multiplied from the left.
    EXPECT_NEAR(reflection.elem[3][2], 2.0 * radius, 1e-3);
    // A point 20 above the sea mirrors to 20 below it.
    const Vector4 mirrored = Vector4(0, 0, radius + 20.0, 1).MultiplyMatrix(reflection);
    EXPECT_NEAR(mirrored.z, radius - 20.0, 1e-3);
}

TEST_F(NoRendererOcean, GeneratorCountStaysRightWhenTheOceanGoesFirst)
{
    Build(FLAT_ZUP, Vector3(0, 0, 30), Vector3(1, 0, -0.2), Vector3(0, 0, 1));
    ASSERT_NE(ocean, nullptr);
    // The count is shared by the whole process, so the test compares against its value here and
    // does not assume zero.
    const int before = WakeGenerator::GetRegisteredCount();
    WakeGeneratorParameters parameters;
    auto* generator = new WakeGenerator(ocean, parameters);
    // The generator takes part once it has been given a position and a speed, and the checks below
    // find it registered.
    generator->Update(Vector3(0, 50, 0), Vector3(0, 1, 0), 5.0, 1.0);
    EXPECT_TRUE(generator->IsRegistered());
    EXPECT_EQ(WakeGenerator::GetRegisteredCount(), before + 1);

    delete ocean;
    ocean = nullptr;
    // The ocean's destructor must clear the pointer in its generators, or this one would be left
    // pointing at freed memory.
    EXPECT_EQ(generator->GetOcean(), nullptr);
    EXPECT_FALSE(generator->IsRegistered());
    EXPECT_EQ(WakeGenerator::GetRegisteredCount(), before);
    delete generator;
    // Unchanged by the second delete: the generator was taken off the count when the ocean went,
    // and its own destructor must not count it off again.
    EXPECT_EQ(WakeGenerator::GetRegisteredCount(), before);
}

TEST_F(NoRendererOcean, EnvironmentDeletedFirst)
{
    Build(FLAT_ZUP, Vector3(0, 0, 30), Vector3(1, 0, -0.2), Vector3(0, 0, 1));
    ASSERT_NE(ocean, nullptr);
    // Runs once with the environment alive, so that the later calls meet an ocean that has been in
    // use.
    ocean->UpdateSimulation(1.0, nullptr);
    delete environment;
    // Cleared so that TearDown, which still has to delete the ocean, does not delete the
    // environment a second time.
    environment = nullptr;
    // The environment tells its ocean that it is going. The checks below depend on this null,
    // since the ocean could not otherwise notice a freed environment.
    EXPECT_EQ(ocean->GetEnvironment(), nullptr);
    float height = 0.0f;
    Vector3 normal, hit;
    EXPECT_FALSE(ocean->GetHeight(Vector3(0, 0, 10), Vector3(0, 0, -1), height, normal, false, true, false, true,
                                  nullptr, false, nullptr));
    EXPECT_FALSE(ocean->IsCameraAboveWater(nullptr));
    // These have no result to check. They must return without touching the environment that is
    // gone.
    ocean->UpdateSimulation(2.0, nullptr);
    ocean->Draw(3.0, true, true, true, nullptr, nullptr);
}
