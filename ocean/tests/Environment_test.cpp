/*
 * Checks the behaviour of Environment by building real ones and comparing results, logged messages
 * and side effects, with a fake renderer helper in place of a graphics API. Much of what is tested
 * is process-wide: the helper registry, the shared configuration table with its load count, and
 * the fake helper's static counters. The main fixture therefore empties the registry and resets
 * the counters before a test body runs, and puts the registry back afterwards. Tests hand
 * Initialize a loader over the real resources or over a scratch folder, then read the outcome back
 * through getters, a recording ocean or captured messages. Inner scopes matter: closing one
 * destroys an Environment, and the checks after it look at what was released.
 */
#include <Marova/BreakingWavesParameters.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>

#include "environment/DefaultRandomNumberGenerator.h"
#include "base/EnvironmentRendererHelper.h"
#include "base/LogMessage.h"
#include "environment/RendererHelperRegistry.h"

#include <HalvanePlatform/CRandom.h>

#include <TestSupport/MessageCapture.h>
#include "support/RecordingOcean.h"
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>

using namespace Marova;

namespace {

const std::string kResourceFolder = std::string(HALVANE_RESOURCE_DIR) + "/ocean/";

// A renderer helper whose Initialize result the test chooses.
class FakeHelper : public EnvironmentRendererHelper {
public:
    // Keeps the reference it is given so that a test can compare addresses and see that the
    // factory was called with the environment being initialised.
    explicit FakeHelper(Environment& environment) : environment(environment)
    {
        // live falls again in the destructor while made does not, so live shows whether a helper
        // is still held and made shows how many were created, even after they are gone.
        ++live;
        ++made;
    }
    ~FakeHelper() override { --live; }

    bool Initialize() override
    {
        // The message gives the tests a trace that this method really ran and failed, as opposed
        // to the environment giving up before calling it.
        if (!succeed) LogMessage("Fake renderer could not start.");
        return succeed;
    }

    Environment& environment;
    // The state is static because the helpers are created inside Environment::Initialize, where a
    // test has no object of its own to set up or to ask.
    static int live;
    static int made;
    static bool succeed;
};

int FakeHelper::live = 0;
int FakeHelper::made = 0;
bool FakeHelper::succeed = true;

// Hands out a raw pointer that the environment takes over; the tests expect live to return to 0
// without deleting anything themselves.
EnvironmentRendererHelper* MakeFakeHelper(Environment& environment)
{
    return new FakeHelper(environment);
}

class EnvironmentTest : public ::testing::Test {
protected:
    // Each test starts from an empty registry; the built-in entries come
    // back afterwards.
    EnvironmentTest() : loader(kResourceFolder.c_str())
    {
        // Register returns the entry it replaces, so this one call both clears the slot and saves
        // the old factory for the destructor.
        for (int type = 0; type < kRendererTypeCount; ++type)
            builtIn_[type] = RendererHelperRegistry::Register(static_cast<RendererType>(type), nullptr);
        // Static counters survive from one test to the next, and tests expect exact counts, so
        // they must start from known values here. succeed also has to be reset, because the
        // renderer test leaves it false.
        FakeHelper::live = 0;
        FakeHelper::made = 0;
        FakeHelper::succeed = true;
    }
    ~EnvironmentTest() override
    {
        for (int type = 0; type < kRendererTypeCount; ++type)
            RendererHelperRegistry::Register(static_cast<RendererType>(type), builtIn_[type]);
    }

    // A loader over a scratch folder holding the given configuration text.
    std::unique_ptr<ResourceLoader> ScratchLoader(const std::string* configuration)
    {
        const std::string folder = TestSupport::ScratchFolder().Path();
        // With a null pointer no file is written, which gives a loader whose folder has no
        // Marova.config. An empty string would be different: the file would then exist.
        if (configuration) TestSupport::WriteFile(folder + "Marova.config", *configuration);
        return std::unique_ptr<ResourceLoader>(new ResourceLoader(folder.c_str()));
    }

    // Being a member of the base fixture, it outlives an Environment held by a derived fixture or
    // declared in a test body.
    ResourceLoader loader;
    // The tests use its address as a non-null device pointer and compare it with GetDevice; the
    // value is not read.
    int device = 0;  // stands in for a host's Direct3D device
    RendererHelperRegistry::Factory builtIn_[kRendererTypeCount] = {};
};

} // namespace

// The parameter is an int because Range steps through its values by addition, which an enumeration
// does not support without a cast. The test casts it back to RendererType.
class EnvironmentRendererTest : public EnvironmentTest, public ::testing::WithParamInterface<int> {};

TEST_P(EnvironmentRendererTest, InitializeResultsForEachRendererType)
{
    const RendererType type = static_cast<RendererType>(GetParam());
    // These two tests rely on the order of the enumeration: OpenGL types come first, up to
    // OPENGL_BINDLESS, and the DirectX types lie together from DIRECTX9 to DIRECTX11. A type
    // inserted elsewhere would be sorted into the wrong group. Whatever is in neither group is
    // expected to need no helper.
    const bool openGL = type <= OPENGL_BINDLESS;
    const bool direct3D = type >= DIRECTX9 && type <= DIRECTX11;
    // The same result is expected whether no helper is registered or the registered one fails to
    // start, so this value serves the first two blocks and the last. For DirectX that means
    // NO_DEVICE even when a device was passed.
    const EnvironmentError unavailable = openGL ? OPENGL_INIT_FAILED : direct3D ? NO_DEVICE : SUCCEEDED;

    {
        SCOPED_TRACE("nothing registered, no device");
        TestSupport::MessageCapture messages;
        Environment environment;
        EXPECT_EQ(environment.Initialize(FLAT_YUP, type, &loader, nullptr, false), unavailable);
        EXPECT_EQ(environment.GetRendererHelper(), nullptr);
        if (openGL) {
            EXPECT_TRUE(messages.DebugContains("No OpenGL renderer is available"));
        } else if (direct3D) {
            EXPECT_TRUE(messages.DebugContains(
                "No device was passed into the Environment constructor, and you're using a DirectX renderer."));
        } else {
            // A type that draws nothing succeeds, so an empty registry must not even cause a
            // message.
            EXPECT_TRUE(messages.debug.empty());
        }
    }
    {
        SCOPED_TRACE("nothing registered, with device");
        TestSupport::MessageCapture messages;
        Environment environment;
        EXPECT_EQ(environment.Initialize(FLAT_YUP, type, &loader, &device, false), unavailable);
        // The result code is the same as without a device, so the message is what tells the two
        // causes apart: here it names the library to link.
        if (direct3D) {
            EXPECT_TRUE(messages.DebugContains(type == DIRECTX11 ? "links Marova::marova_d3d11"
                                                                 : "DIRECTX9_EX Marova::marova_d3d9."))
                << messages.DebugText();
        }
    }

    // Registered for types that need no helper as well, so that the later blocks can show that the
    // factory is not called for them.
    RendererHelperRegistry::Register(type, MakeFakeHelper);
    if (direct3D) {
        SCOPED_TRACE("registered, no device");
        Environment environment;
        EXPECT_EQ(environment.Initialize(FLAT_YUP, type, &loader, nullptr, false), NO_DEVICE);
        // The device check has to come before the factory call. Nothing was registered in the
        // earlier blocks, so made is still 0 unless a helper was created here.
        EXPECT_EQ(FakeHelper::made, 0);
    }
    {
        SCOPED_TRACE("registered helper that starts");
        Environment environment;
        EXPECT_EQ(environment.Initialize(FLAT_YUP, type, &loader, &device, false), SUCCEEDED);
        if (openGL || direct3D) {
            // The cast gives null for a helper of another class as well as for no helper, and the
            // ASSERT stops the test before the pointer is used.
            auto* helper = dynamic_cast<FakeHelper*>(environment.GetRendererHelper());
            ASSERT_NE(helper, nullptr);
            EXPECT_EQ(&helper->environment, &environment);
            EXPECT_EQ(FakeHelper::live, 1);
        } else {
            EXPECT_EQ(environment.GetRendererHelper(), nullptr);
            EXPECT_EQ(FakeHelper::made, 0);
        }
        // The device is remembered for every renderer type, including those that do not use it.
        EXPECT_EQ(environment.GetDevice(), &device);
    }
    // The environment of the block above has been destroyed, and its helper must have gone with
    // it.
    EXPECT_EQ(FakeHelper::live, 0);
    {
        SCOPED_TRACE("registered helper that fails");
        FakeHelper::succeed = false;
        TestSupport::MessageCapture messages;
        Environment environment;
        // For a type without a helper the expected result is SUCCEEDED, since the factory and its
        // failing Initialize are not reached.
        EXPECT_EQ(environment.Initialize(FLAT_YUP, type, &loader, &device, false), unavailable);
        EXPECT_EQ(environment.GetRendererHelper(), nullptr);
        // The failed helper is gone at once, not at the environment's end.
        EXPECT_EQ(FakeHelper::live, 0);
        if (openGL || direct3D) {
            EXPECT_TRUE(messages.DebugContains("Fake renderer could not start."));
        }
    }
}

// Range leaves out its end, so this covers 0 to kRendererTypeCount - 1, the same types the fixture
// clears and restores.
INSTANTIATE_TEST_SUITE_P(AllTypes, EnvironmentRendererTest, ::testing::Range(0, kRendererTypeCount));

TEST_F(EnvironmentTest, NullLoaderFailsButLeavesTheDefaultCamera)
{
    TestSupport::MessageCapture messages;
    Environment environment;
    EXPECT_EQ(environment.Initialize(FLAT_ZUP, NO_RENDERER, nullptr, nullptr, false), NULL_RESOURCE_LOADER);
    EXPECT_TRUE(messages.DebugContains("Null ResourceLoader passed into the Environment constructor."));
    // The camera has to be created before the loader is checked, so that a caller who ignores the
    // error still finds one, in the requested coordinate system.
    ASSERT_NE(environment.GetDefaultCamera(), nullptr);
    EXPECT_EQ(environment.GetCameras().count(environment.GetDefaultCamera()), 1u);
    EXPECT_EQ(environment.GetDefaultCamera()->GetCoordinateSystem(), FLAT_ZUP);
}

TEST_F(EnvironmentTest, MissingConfigurationFailsWithoutHoldingTheTable)
{
    std::unique_ptr<ResourceLoader> empty = ScratchLoader(nullptr);
    // Held by pointer so that it can be destroyed in the middle of the test, while the second
    // environment is still alive.
    auto failed = std::make_unique<Environment>();
    {
        TestSupport::MessageCapture messages;
        EXPECT_EQ(failed->Initialize(FLAT_ZUP, NO_RENDERER, empty.get(), nullptr, false), CONFIG_LOAD_FAILED);
        EXPECT_TRUE(messages.DebugContains(
            "Marova.config failed to load - did you set the correct path to the resources folder?"));
    }
    EXPECT_NE(failed->GetDefaultCamera(), nullptr);
    EXPECT_EQ(Configuration::GetLoadCount(), 0);

    // The failed environment holds no share of the table, so its end must not
    // release the share of one that loaded it.
    Environment loaded;
    ASSERT_EQ(loaded.Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    failed.reset();
    // The count went from 0 to 1 with the successful load. If the failed environment gave back a
    // share it did not hold, the count would be 0 here and the entry below would be gone.
    EXPECT_EQ(Configuration::GetLoadCount(), 1);
    EXPECT_NE(Configuration::GetConfigEntry("default-visibility-above"), nullptr);
}

TEST_F(EnvironmentTest, RepeatedInitializeReplacesTheHelperAndKeepsTheCamera)
{
    RendererHelperRegistry::Register(OPENGL_CORE_A, MakeFakeHelper);
    {
        Environment environment;
        ASSERT_EQ(environment.Initialize(FLAT_YUP, OPENGL_CORE_A, &loader, nullptr, false), SUCCEEDED);
        Camera* camera = environment.GetDefaultCamera();
        ASSERT_EQ(environment.Initialize(FLAT_YUP, OPENGL_CORE_A, &loader, nullptr, true), SUCCEEDED);
        // Two helpers made and one alive means that the second Initialize created a new one and
        // released the old one.
        EXPECT_EQ(FakeHelper::made, 2);
        EXPECT_EQ(FakeHelper::live, 1);
        EXPECT_EQ(environment.GetDefaultCamera(), camera);
        EXPECT_EQ(environment.GetCameras().size(), 1u);
        EXPECT_TRUE(environment.IsHDR());
        // Initialising twice must still count as one share of the table. A second share would be
        // left over when the environment ends and would keep the table loaded.
        EXPECT_EQ(Configuration::GetLoadCount(), 1);

        // Without drawing there is no helper any more.
        ASSERT_EQ(environment.Initialize(FLAT_YUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
        EXPECT_EQ(FakeHelper::live, 0);

        // A world of another shape needs a camera of its own.
        ASSERT_EQ(environment.Initialize(WGS84_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
        EXPECT_NE(environment.GetDefaultCamera(), camera);
        EXPECT_EQ(environment.GetDefaultCamera()->GetCoordinateSystem(), WGS84_ZUP);
        // The earlier camera is not destroyed when the default changes, so pointers to it stay
        // valid and both are listed.
        EXPECT_EQ(environment.GetCameras().size(), 2u);
    }
    EXPECT_EQ(FakeHelper::live, 0);
    // The last share was released with the environment, so the table is emptied and a lookup gives
    // null.
    EXPECT_EQ(Configuration::GetLoadCount(), 0);
    EXPECT_EQ(Configuration::GetConfigEntry("default-visibility-above"), nullptr);
}

TEST_F(EnvironmentTest, SettingsComeFromTheConfiguration)
{
    // The colour values are sums of powers of two and so exact in binary, which allows the plain
    // equality checks below. They differ from one another, so a mixed-up channel or a swap of
    // above and below would show in the values checked.
    const std::string text =
        "default-fog-color-above-r=0.25\ndefault-fog-color-above-g=0.5\ndefault-fog-color-above-b=0.75\n"
        "default-fog-color-below-r=0\ndefault-fog-color-below-g=0.125\ndefault-fog-color-below-b=0.375\n"
        "default-visibility-above=20000\ndefault-visibility-below=40\n"
        "douglas-short-wavelength=30\ndouglas-low-wave-height=0.5\n";
    std::unique_ptr<ResourceLoader> scratch = ScratchLoader(&text);
    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, NO_RENDERER, scratch.get(), nullptr, false), SUCCEEDED);

    EXPECT_EQ(environment.GetAboveWaterVisibility(), 20000.0);
    EXPECT_EQ(environment.GetBelowWaterVisibility(), 40.0);
    EXPECT_EQ(environment.GetAboveWaterFogColor().y, 0.5);
    EXPECT_EQ(environment.GetBelowWaterFogColor().z, 0.375);

    // The third argument selects the swell. With 1 it takes the short wavelength and the low
    // height, the two keys set in the text above.
    environment.SetDouglasSeaScale(1, 0, 1, 0, false);
    ASSERT_EQ(environment.GetSwells().size(), 1u);
    EXPECT_EQ(environment.GetSwells()[0].wavelength, 30.0f);
    EXPECT_EQ(environment.GetSwells()[0].height, 0.5f);
    // Keys left out keep their defaults.
    environment.SetDouglasSeaScale(1, 0, 8, 0, false);
    // Swell 0 now has new values, so the second call replaced the first swell instead of adding to
    // it.
    EXPECT_EQ(environment.GetSwells()[0].wavelength, 200.0f);
    EXPECT_EQ(environment.GetSwells()[0].height, 4.5f);
}

TEST_F(EnvironmentTest, MissingFogKeysLeaveTheConstructorValues)
{
    // The file needs some content to load, but this key has nothing to do with fog.
    const std::string text = "wave-time-adjustment=0\n";
    std::unique_ptr<ResourceLoader> scratch = ScratchLoader(&text);
    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, NO_RENDERER, scratch.get(), nullptr, false), SUCCEEDED);
    EXPECT_EQ(environment.GetAboveWaterVisibility(), 1e9);
    EXPECT_EQ(environment.GetBelowWaterVisibility(), 100.0);
    EXPECT_EQ(environment.GetAboveWaterFogColor().x, 0.0);
}

namespace {

class HeightMapTest : public EnvironmentTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(environment.Initialize(FLAT_YUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
        // The environment is given a plain pointer to the ocean and does not own it, as the ocean
        // is a member of this fixture.
        environment.RegisterOcean(&ocean);
    }

    // Gives matrices that are easy to tell apart by their factor; the other elements stay as the
    // constructor left them.
    static Matrix4 Scale(double s)
    {
        Matrix4 m;
        m.elem[0][0] = m.elem[1][1] = m.elem[2][2] = s;
        return m;
    }

    // Declared before the environment on purpose. Members are destroyed in reverse order, so the
    // ocean is still there when the environment's destructor notifies it.
    MarovaTest::RecordingOcean ocean;
    Environment environment;
};

} // namespace

TEST_F(HeightMapTest, NullMatrixIsRejected)
{
    TestSupport::MessageCapture messages;
    EXPECT_FALSE(environment.SetHeightMap(7, nullptr, nullptr, nullptr));
    EXPECT_TRUE(messages.DebugContains("Null matrix received in Environment::SetHeightMap."));
    // Texture 0 means that the camera has no map, so the rejected call stored nothing.
    EXPECT_EQ(environment.GetHeightMapTexture(nullptr), 0u);
    EXPECT_TRUE(ocean.heightMapCopies.empty());
}

TEST_F(HeightMapTest, SecondMapOfACameraReplacesTheFirst)
{
    int context = 0;
    const Matrix4 first = Scale(2), second = Scale(3);
    // A null camera stands for the default camera. The second call names that camera outright, so
    // both must reach the same entry for the replacement to happen.
    EXPECT_TRUE(environment.SetHeightMap(7, &first, &context, nullptr));
    EXPECT_TRUE(environment.SetHeightMap(8, &second, &context, environment.GetDefaultCamera()));

    Matrix4 worldToTexture;
    EXPECT_EQ(environment.GetHeightMap(worldToTexture, nullptr), 8u);
    EXPECT_EQ(worldToTexture, second);
    EXPECT_EQ(environment.GetHeightMapTexture(environment.GetDefaultCamera()), 8u);

    // Each ocean got both, with the default camera filled in.
    ASSERT_EQ(ocean.heightMapCopies.size(), 2u);
    EXPECT_EQ(ocean.heightMapCopies[0].camera, environment.GetDefaultCamera());
    EXPECT_EQ(ocean.heightMapCopies[0].context, &context);
    EXPECT_EQ(ocean.heightMapCopies[0].texture, 7u);
    EXPECT_EQ(ocean.heightMapCopies[0].worldToTexture, first);
    EXPECT_EQ(ocean.heightMapCopies[1].texture, 8u);
}

TEST_F(HeightMapTest, CameraWithoutAMapLeavesTheOutputAlone)
{
    const Matrix4 map = Scale(2);
    environment.SetHeightMap(7, &map, nullptr, nullptr);
    Camera* other = environment.CreateCamera();
    // The factor 5 differs from the stored map's 2, so a write of that map into the output would
    // be noticed.
    Matrix4 untouched = Scale(5);
    EXPECT_EQ(environment.GetHeightMap(untouched, other), 0u);
    EXPECT_EQ(untouched, Scale(5));
    EXPECT_EQ(environment.GetHeightMapTexture(other), 0u);
}

TEST_F(HeightMapTest, UnregisteredOceansAreNotTold)
{
    // SetUp has registered this ocean already. After a second registration, a single
    // UnregisterOcean must still be enough to stop all notifications.
    environment.RegisterOcean(&ocean);
    environment.UnregisterOcean(&ocean);
    const Matrix4 map = Scale(2);
    environment.SetHeightMap(7, &map, nullptr, nullptr);
    environment.AddSwell(10, 1, 0, 0, false);
    EXPECT_TRUE(ocean.heightMapCopies.empty());
    EXPECT_EQ(ocean.swellChanges, 0);
}

TEST_F(EnvironmentTest, HeightMapCopyCanBeSwitchedOff)
{
    const std::string text = "do-height-map-copy=no\n";
    std::unique_ptr<ResourceLoader> scratch = ScratchLoader(&text);
    // Must outlive the environment, whose destructor still calls the registered oceans; hence the
    // order of these two declarations.
    MarovaTest::RecordingOcean ocean;
    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, NO_RENDERER, scratch.get(), nullptr, false), SUCCEEDED);
    environment.RegisterOcean(&ocean);
    const Matrix4 map;
    EXPECT_TRUE(environment.SetHeightMap(7, &map, nullptr, nullptr));
    // The switch stops the copies made by oceans, while the environment itself still stores the
    // map and answers for it.
    EXPECT_EQ(environment.GetHeightMapTexture(nullptr), 7u);
    EXPECT_TRUE(ocean.heightMapCopies.empty());
}

namespace {

// A global counter, because the listener is a plain function; its void pointer argument could
// carry state but is passed as null here.
int g_camerasSeenGoing = 0;
void CountCameraGoing(void*, Camera*) { ++g_camerasSeenGoing; }

} // namespace

TEST_F(EnvironmentTest, DestructionTellsOceansAndEndsEveryCamera)
{
    MarovaTest::RecordingOcean ocean;
    g_camerasSeenGoing = 0;
    {
        Environment environment;
        ASSERT_EQ(environment.Initialize(FLAT_YUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
        environment.RegisterOcean(&ocean);
        environment.GetDefaultCamera()->AddDestructionListener(CountCameraGoing, nullptr);
        // A camera made by CreateCamera is owned by the environment like the default one, so each
        // of the two reports its end once and the count becomes 2.
        environment.CreateCamera()->AddDestructionListener(CountCameraGoing, nullptr);
    }
    EXPECT_EQ(ocean.environmentDeletions, 1);
    EXPECT_EQ(g_camerasSeenGoing, 2);
}

TEST_F(EnvironmentTest, CameraMatricesGoToTheDefaultCamera)
{
    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    Matrix4 view;
    // Vectors are rows, so the translation sits in the last row. The eye is the point the view
    // takes to the origin: x - 4 = 0 gives the position x = 4 checked below.
    view.elem[3][0] = -4;
    // The matrix is passed as a pointer to its first element, with the elements following row by
    // row.
    environment.SetCameraMatrix(&view.elem[0][0]);
    environment.SetViewport(1, 2, 300, 200);
    EXPECT_EQ(environment.GetDefaultCamera()->GetPosition().x, 4.0);
    int x, y, width, height;
    EXPECT_TRUE(environment.GetDefaultCamera()->GetViewport(x, y, width, height));
    EXPECT_EQ(width, 300);
}

struct BasisCase {
    CoordinateSystem system;
    Vector3 position;
    Vector3 up, east, north;
};

// GoogleTest finds this operator through the type's namespace and uses it to name a failing case;
// without it the parameter would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const BasisCase& c)
{
    return out << "system " << c.system << " at (" << c.position.x << ", " << c.position.y << ", " << c.position.z
               << ")";
}

class LocalBasisTest : public EnvironmentTest, public ::testing::WithParamInterface<BasisCase> {};

TEST_P(LocalBasisTest, FollowsTheWorldShape)
{
    const BasisCase& c = GetParam();
    Environment environment;
    ASSERT_EQ(environment.Initialize(c.system, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    Vector3 up, east, north;
    environment.GetLocalBasis(c.position, up, east, north);
    // Put in arrays in the same order, so the index printed on failure reads 0 for up, 1 for east
    // and 2 for north.
    const Vector3 actual[3] = {up, east, north};
    const Vector3 expected[3] = {c.up, c.east, c.north};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-12) << i;
    }
}

// Each non-zero component of a unit vector at 45 degrees, about 0.7071. For example (3, 3, 0) has
// length 3 times the root of 2 and normalises to (0.7071, 0.7071, 0).
const double kRootHalf = std::sqrt(0.5);

// Flat worlds give the same axes wherever the position is. In the round cases east is the polar
// axis crossed with up, normalised, and north is up crossed with east. For Z-up at (3, 3, 0), z
// crossed with (0.7071, 0.7071, 0) gives (-0.7071, 0.7071, 0). No case lies on the polar axis,
// where that product would be zero.
INSTANTIATE_TEST_SUITE_P(
    Worlds, LocalBasisTest,
    ::testing::Values(
        BasisCase{FLAT_ZUP, Vector3(5, 6, 7), Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
        BasisCase{FLAT_YUP, Vector3(5, 6, 7), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, -1)},
        BasisCase{WGS84_ZUP, Vector3(6378137, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)},
        BasisCase{SPHERICAL_ZUP, Vector3(3, 3, 0), Vector3(kRootHalf, kRootHalf, 0), Vector3(-kRootHalf, kRootHalf, 0),
                  Vector3(0, 0, 1)},
        // Up is the normalised position, not the ellipsoid's normal.
        BasisCase{WGS84_ZUP, Vector3(0, 4, 4), Vector3(0, kRootHalf, kRootHalf), Vector3(-1, 0, 0),
                  Vector3(0, -kRootHalf, kRootHalf)},
        BasisCase{WGS84_YUP, Vector3(0, 0, 6378137), Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
        BasisCase{SPHERICAL_YUP, Vector3(2, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0)}));

// Values outside the enumerations are refused before anything changes; an
// earlier success stands.
TEST_F(EnvironmentTest, InitializeRefusesUnknownWorldsAndRenderers)
{
    TestSupport::MessageCapture messages;
    Environment fresh;
    EXPECT_EQ(fresh.Initialize(static_cast<CoordinateSystem>(42), NO_RENDERER, &loader, nullptr, false),
              INVALID_ARGUMENT);
    EXPECT_TRUE(messages.DebugContains("Invalid coordinate system passed into Environment::Initialize"));
    EXPECT_EQ(fresh.Initialize(FLAT_YUP, static_cast<RendererType>(99), &loader, nullptr, false), INVALID_ARGUMENT);
    EXPECT_TRUE(messages.DebugContains("Invalid renderer type passed into Environment::Initialize"));
    // Unlike a null loader, a bad argument is caught before the camera is created, so there is
    // none.
    EXPECT_EQ(fresh.GetDefaultCamera(), nullptr);
    EXPECT_FALSE(fresh.IsInitialized());

    Environment environment;
    ASSERT_EQ(environment.Initialize(WGS84_YUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    EXPECT_TRUE(environment.IsInitialized());
    // A negative value checks the lower end of the range, as 42 did the upper end.
    EXPECT_EQ(environment.Initialize(static_cast<CoordinateSystem>(-1), NO_RENDERER, &loader, nullptr, false),
              INVALID_ARGUMENT);
    EXPECT_EQ(environment.GetCoordinateSystem(), WGS84_YUP);
    EXPECT_EQ(environment.GetRendererType(), NO_RENDERER);
    EXPECT_TRUE(environment.IsInitialized());

    // A check that fails after the arguments were taken leaves it uninitialised.
    EXPECT_EQ(environment.Initialize(WGS84_YUP, NO_RENDERER, nullptr, nullptr, false), NULL_RESOURCE_LOADER);
    EXPECT_FALSE(environment.IsInitialized());
}

TEST(EnvironmentLightTest, OutOfRangeColourIsReportedOnceAndKept)
{
    // The light can be set on an environment that has not been initialised.
    Environment environment;
    TestSupport::MessageCapture messages;
    environment.SetDirectionalLight(Vector3(0, 3, 4), Vector3(1.2, 0.5, -0.5));
    // Two components are out of range, 1.2 and -0.5, yet one call gives one message. The colour is
    // stored without clamping.
    EXPECT_EQ(messages.debug.size(), 1u);
    EXPECT_TRUE(messages.DebugContains("component outside the range of 0-1."));
    EXPECT_EQ(environment.GetLightColor().x, 1.2);
    // The direction is normalised: (0, 3, 4) has length 5, which gives 0.6 and 0.8.
    EXPECT_DOUBLE_EQ(environment.GetLightDirection().y, 0.6);
    EXPECT_DOUBLE_EQ(environment.GetLightDirection().z, 0.8);

    environment.SetDirectionalLight(Vector3(0, 0, 2), Vector3(1, 0, 0.5));
    // The count still stands at 1, since a colour with components of exactly 0 and 1 is within the
    // range.
    EXPECT_EQ(messages.debug.size(), 1u);
}

// Light, fog and breakers that are not numbers (or a negative visibility)
// would reach the shaders and the heights as NaN: refused, the previous
// values kept.
TEST(EnvironmentLightTest, NonsenseLightFogAndBreakersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Environment environment;
    environment.SetDirectionalLight(Vector3(0, 0, 1), Vector3(0.5, 0.5, 0.5));
    environment.SetAmbientLight(0.1, 0.2, 0.3);
    environment.SetAboveWaterVisibility(5000, 0.5, 0.6, 0.7);
    BreakingWavesParameters breakers;
    breakers.amplitude = 2.0f;
    environment.SetBreakingWavesParameters(breakers);

    // Capturing starts after the valid settings, so the count below covers the refused calls
    // alone.
    TestSupport::MessageCapture messages;
    // A call is refused as a whole. The colour here is valid but must not be stored along with a
    // bad direction, and the next call checks the reverse.
    environment.SetDirectionalLight(Vector3(nan, 0, 1), Vector3(1, 1, 1));
    environment.SetDirectionalLight(Vector3(0, 1, 0), Vector3(1, nan, 1));
    environment.SetAmbientLight(0.1, 0.2, std::numeric_limits<double>::infinity());
    environment.SetAboveWaterVisibility(-1, 0.5, 0.6, 0.7);
    environment.SetAboveWaterVisibility(nan, 0.5, 0.6, 0.7);
    environment.SetAboveWaterVisibility(100, 0.5, nan, 0.7);
    BreakingWavesParameters bad = breakers;
    bad.wavelength = static_cast<float>(nan);
    environment.SetBreakingWavesParameters(bad);
    // Starts again from the valid copy, so that the direction is the one bad field and must be
    // noticed by itself.
    bad = breakers;
    bad.direction.y = nan;
    environment.SetBreakingWavesParameters(bad);

    // One message for each of the eight calls: two for the directional light, one for the ambient
    // light, three for the visibility and two for the breakers.
    EXPECT_EQ(messages.debug.size(), 8u);
    EXPECT_TRUE(messages.DebugContains("Environment::SetAboveWaterVisibility ignored: the visibility must be a finite "
                                       "number of 0 or more (got -1)."));
    EXPECT_TRUE(messages.DebugContains("Environment::SetDirectionalLight ignored: the colour must be finite numbers"));
    EXPECT_EQ(environment.GetLightDirection().z, 1.0);
    EXPECT_EQ(environment.GetLightColor().y, 0.5);
    EXPECT_EQ(environment.GetAmbientLight().z, 0.3);
    EXPECT_EQ(environment.GetAboveWaterVisibility(), 5000.0);
    EXPECT_EQ(environment.GetAboveWaterFogColor().y, 0.6);
    // NaN is unequal to everything, itself included, so this comparison would also fail if the bad
    // wavelength had been stored.
    EXPECT_EQ(environment.GetBreakingWavesParameters().wavelength, breakers.wavelength);
    EXPECT_EQ(environment.GetBreakingWavesParameters().direction.y, 0.0);
    EXPECT_EQ(environment.GetBreakingWavesParameters().amplitude, 2.0f);

    // No visibility at all is a choice, not nonsense.
    environment.SetAboveWaterVisibility(0, 0.5, 0.6, 0.7);
    EXPECT_EQ(environment.GetAboveWaterVisibility(), 0.0);
}

TEST(DefaultRandomNumberGeneratorTest, FollowsTheCRunTimeSequence)
{
    Environment environment;
    RandomNumberGenerator* generator = environment.GetRandomNumberGenerator();
    // The default generator is there from construction, without Initialize.
    ASSERT_NE(dynamic_cast<DefaultRandomNumberGenerator*>(generator), nullptr);

    generator->SetSeed(1234);
    Platform::CRandom reference(1234);
    // The bounds may come in either order: the lower one is 4 and the width 6, so a draw of 0
    // gives 4 and one of 32767 gives 10. The comparison is exact, so the generator must use one
    // draw per number and round the same way.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(generator->UniformRandomDouble(10, 4), 4 + reference.Next() / 32767.0 * 6) << i;

    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        // Reversed bounds again, but for integers the upper one is left out: 2, 3 and 4 are
        // possible, 5 is not.
        const int value = generator->UniformRandomIntRange(5, 2);
        EXPECT_GE(value, 2);
        EXPECT_LT(value, 5);
        seen.insert(value);
        const int ascending = generator->UniformRandomIntRange(-3, 0);
        EXPECT_GE(ascending, -3);
        EXPECT_LT(ascending, 0);
    }
    // All three possible values must have turned up. The seed is fixed, so the outcome does not
    // vary between runs.
    EXPECT_EQ(seen.size(), 3u);
    // Equal bounds leave no value below the upper one, and the bound itself is returned.
    EXPECT_EQ(generator->UniformRandomIntRange(6, 6), 6);
}
