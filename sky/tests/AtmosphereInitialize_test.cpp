// The façade's life cycle over the recording back-end: initialisation
// results, configuration options, the process-wide generator and loader, and
// what is still alive while the default stream is torn down.
#include "model/AnalyticSky.h"
#include "support/AtmosphereFolder.h"
#include "support/FakeSky.h"
#include "support/SkyHooks.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ResourceLoader.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

using Welkara::Atmosphere;
using WelkaraTest::AtmosphereFolder;

// The settings, the loader and the generator belong to the process, so each test starts by
// clearing the settings, and many check what is left once the façades are gone.
class AtmosphereInitializeTest : public ::testing::Test {
protected:
    void SetUp() override { Welkara::Configuration::Clear(); }
    void TearDown() override
    {
        WelkaraTest::UseFakeSky(false);
        // The callback holds references to a test's local variables; left in place, it would write
        // to them after that test has returned.
        WelkaraTest::FakeSky::OnDestroy() = nullptr;
    }
};

TEST_F(AtmosphereInitializeTest, MissingConfigurationGivesOneWithoutAStream)
{
    AtmosphereFolder folder("", true);
    // Made on the heap so that the test chooses the moment of destruction and can look at the
    // process objects afterwards.
    auto* atmosphere = new Atmosphere();
    EXPECT_EQ(atmosphere->Initialize(0, folder.Path(), true, nullptr), Atmosphere::kConfigMissing);
    EXPECT_EQ(atmosphere->DescribeInitializeResult(Atmosphere::kConfigMissing),
              "The sky's settings file \"" + std::string(folder.Path()) +
                  "Welkara.config\" is missing or cannot be read: the resource folder given to Initialize must "
                  "hold it.");
    EXPECT_EQ(atmosphere->GetDefaultStream(), nullptr);
    // A failed load must not count as a holder of the settings, or they would never be released.
    EXPECT_EQ(Welkara::Configuration::GetLoadCount(), 0);
    delete atmosphere;
    // This was the only façade, so deleting it takes the shared loader and generator with it, even
    // though Initialize failed.
    EXPECT_EQ(Welkara::GetProcessResourceLoader(), nullptr);
    EXPECT_EQ(Welkara::GetProcessRandomNumberGenerator(), nullptr);
}

TEST_F(AtmosphereInitializeTest, WithoutAStreamEveryPassSaysNothingWasDrawn)
{
    // The objects pass said it drew before Initialize, where the sky pass
    // said it did not.
    AtmosphereFolder folder("", true);
    // Covers both ways of having no stream: Initialize not called at all, and Initialize called
    // but refused.
    Atmosphere never, failed;
    ASSERT_EQ(failed.Initialize(0, folder.Path(), true, nullptr), Atmosphere::kConfigMissing);
    for (Atmosphere* atmosphere : {&never, &failed}) {
        SCOPED_TRACE(atmosphere == &never ? "never initialised" : "initialisation failed");
        ASSERT_EQ(atmosphere->GetDefaultStream(), nullptr);
        EXPECT_FALSE(atmosphere->DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
        EXPECT_FALSE(atmosphere->DrawObjects(true, true, true, 0.8f, false, nullptr, true, true, true, false, nullptr));
        void* texture = nullptr;
        Welkara::Matrix4 viewProjection, textureMatrix;
        EXPECT_FALSE(atmosphere->GenerateShadowMap(texture, viewProjection, textureMatrix, false, 0.1f, false, -1.0,
                                                   1.0, nullptr));
        EXPECT_FALSE(atmosphere->GetEnvironmentMap(texture, 6, false, 0, true, true, false, nullptr));
        // A refused call leaves the caller's texture pointer as it was, so a host that tests it
        // does not take up a stray texture.
        EXPECT_EQ(texture, nullptr);
    }
}

TEST_F(AtmosphereInitializeTest, AConfigurationWithoutOneSettingLineGivesSevenAndIsNotTaken)
{
    std::string randomBytes(4096, '\0');
    // A fixed seed gives the same bytes on every run, so the case cannot pass on one run and fail
    // on the next.
    std::mt19937 random(11);
    for (char& byte : randomBytes) byte = static_cast<char>(random() & 0xFF);
    const struct {
        const char* what;
        std::string text;
        int result;
    } cases[] = {
        {"random bytes", randomBytes, Atmosphere::kConfigHoldsNoSetting},
        {"a page", "<html>\n<body>sky-box-size</body>\n", Atmosphere::kConfigHoldsNoSetting},
        {"comments alone: every value built in", "# empty\n", Atmosphere::kOk},
    };
    // The second case names a setting but has no "=", so it counts as no setting line. The third
    // has none either and is still accepted, as it holds only a comment.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AtmosphereFolder folder(c.text, true);
        Atmosphere atmosphere;
        EXPECT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), c.result);
        // Each façade dies at the end of its turn and gives its load back, so the count starts
        // from 0 again: 1 for the file that was taken, 0 for those refused.
        EXPECT_EQ(Welkara::Configuration::GetLoadCount(), c.result == Atmosphere::kOk ? 1 : 0);
    }
    Atmosphere atmosphere;
    AtmosphereFolder folder("<html>\n", true);
    ASSERT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Atmosphere::kConfigHoldsNoSetting);
    EXPECT_EQ(atmosphere.DescribeInitializeResult(Atmosphere::kConfigHoldsNoSetting),
              "The sky's settings file \"" + std::string(folder.Path()) +
                  "Welkara.config\" holds no setting line (key=value): it is no settings file.");
    EXPECT_EQ(atmosphere.GetDefaultStream(), nullptr);
}

TEST_F(AtmosphereInitializeTest, UnreadableConfigurationGivesTwo)
{
    // Without a folder the loader keeps its start folder, which holds no
    // configuration here.
    Atmosphere atmosphere;
    // This result differs from the one for a folder whose configuration is missing, so a host can
    // tell the two apart.
    EXPECT_EQ(atmosphere.Initialize(0, nullptr, true, nullptr), Atmosphere::kConfigLoadFailed);
    EXPECT_EQ(atmosphere.GetDefaultStream(), nullptr);
}

TEST_F(AtmosphereInitializeTest, EverythingPresentGivesZeroAndReadsTheOptions)
{
    AtmosphereFolder folder("default-turbidity=20\natmosphere-height=50000\n", true);
    Atmosphere atmosphere;
    ASSERT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Atmosphere::kOk);
    EXPECT_EQ(atmosphere.DescribeInitializeResult(Atmosphere::kOk), "");
    ASSERT_NE(atmosphere.GetDefaultStream(), nullptr);
    EXPECT_TRUE(atmosphere.IsRendererInitialized(nullptr));
    // The file asks for 20 and the conditions hold 8: the setting is limited on the way in. The
    // height of 50000 passes unchanged.
    EXPECT_EQ(atmosphere.GetConditions()->GetTurbidity(), 8.0);
    EXPECT_EQ(atmosphere.GetAtmosphereHeight(), 50000.0);
    EXPECT_NE(atmosphere.GetMutex(), nullptr);
    // The shared cloud textures were made once, noise volume included.
    EXPECT_EQ(folder.Control()->Count("Load3DTextureRGB"), 1);
    // Initialisation leaves the renderer's state as it found it.
    EXPECT_EQ(folder.Control()->Count("PushAllState"), folder.Control()->Count("PopAllState"));

    // The library's own sky model, with nothing asked of the host: after a
    // frame the light queries answer.
    EXPECT_NE(dynamic_cast<Welkara::AnalyticSky*>(atmosphere.GetDefaultStream()->GetSky()), nullptr);
    // The light queries are answered from the sky's last update, so a frame has to be drawn before
    // them.
    ASSERT_TRUE(atmosphere.DrawSky(true, false, 0.0, true, true, true, nullptr, 0.0, 0, nullptr));
    // The start values are chosen to fail: an untouched position has length 0 instead of 1, and
    // untouched colours add up to -3.
    float x = 0.0f, y = 0.0f, z = 0.0f, r = -1.0f, g = -1.0f, b = -1.0f;
    atmosphere.GetSunOrMoonPosition(&x, &y, &z);
    atmosphere.GetSunOrMoonColor(&r, &g, &b);
    // The position is a direction of length one, so the squares of its parts add up to 1.
    EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-4f);
    EXPECT_GT(r + g + b, 0.0f);
}

TEST_F(AtmosphereInitializeTest, AFacadeWithoutASkyDoesNotReportSuccess)
{
    AtmosphereFolder folder("# empty\n", true);
    // Has to be done before Initialize, which is where the façade asks for its sky.
    WelkaraTest::SkyHooks().createSky = nullptr;
    Atmosphere atmosphere;
    EXPECT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Atmosphere::kSkyUnavailable);
    // The path that ends without a sky must also give the renderer's state back, as the host's
    // drawing goes on.
    EXPECT_EQ(folder.Control()->Count("PushAllState"), folder.Control()->Count("PopAllState"));

    // The built-in hooks come back with a fresh registration.
    WelkaraTest::SkyHooks() = WelkaraTest::BuiltInSkyHooks();
    // Made while the first façade is still alive, so the failure of one must not hold for the
    // next.
    Atmosphere second;
    EXPECT_EQ(second.Initialize(0, folder.Path(), true, nullptr), Atmosphere::kOk);
    EXPECT_NE(second.GetDefaultStream()->GetSky(), nullptr);
}

TEST_F(AtmosphereInitializeTest, ThreadSafetyOffMakesNoMutex)
{
    AtmosphereFolder folder("enable-thread-safety=false\n", true);
    Atmosphere atmosphere;
    ASSERT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Atmosphere::kOk);
    // With no mutex made, every façade call has to work without one; the camera call below goes
    // through that path.
    EXPECT_EQ(atmosphere.GetMutex(), nullptr);
    const double translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    atmosphere.SetCameraMatrix(translation);
    // The host's array runs column by column: the elements 12, 13 and 14, here 1, 2 and 3, become
    // the last column of rows 0 to 2. Element 3 lands in row 3, column 0, and is 0; a transposed
    // copy would put 1 there.
    const Welkara::Matrix4& m = atmosphere.GetDefaultStream()->GetCamera()->GetModelview();
    EXPECT_EQ(m.GetElement(0, 3), 1.0);
    EXPECT_EQ(m.GetElement(1, 3), 2.0);
    EXPECT_EQ(m.GetElement(2, 3), 3.0);
    EXPECT_EQ(m.GetElement(3, 0), 0.0);
}

// A host sends its view every frame, so a bad one would come again and again. Each setter must
// refuse it, keep the last good value and say so once, until a good value has been taken in
// between.
TEST_F(AtmosphereInitializeTest, BadViewsAreRefusedOnceEachAndTheLastTakenKept)
{
    AtmosphereFolder folder("# empty\n", true);
    Atmosphere atmosphere;
    ASSERT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Atmosphere::kOk);
    const double view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -2, 0};
    atmosphere.SetCameraMatrix(view);
    atmosphere.SetProjectionMatrix(projection);
    atmosphere.SetViewport(3, 4, 320, 200);
    const Welkara::Camera* camera = atmosphere.GetDefaultStream()->GetCamera();
    // Copied by value, because the camera's matrices are what the bad calls might change.
    const Welkara::Matrix4 takenView = camera->GetModelview(), takenProjection = camera->GetProjection();

    double nanView[16], infiniteProjection[16];
    std::copy(view, view + 16, nanView);
    std::copy(projection, projection + 16, infiniteProjection);
    // The index matters: the message names the element at fault, 13 here and 0 for the projection.
    nanView[13] = std::nan("");
    infiniteProjection[0] = -HUGE_VAL;
    const struct {
        const char* what;
        int width, height;
        const double* view;
        const double* projection;
        const char* said;
    } cases[] = {
        {"an empty viewport", 0, 0, view, projection,
         "Welkara: Atmosphere::SetViewport ignored: the viewport must be from 1 to 16384 pixels wide and high (got 0 "
         "x 0); the last one taken is kept.\n"},
        {"a negative viewport", -5, -5, view, projection, "(got -5 x -5)"},
        {"a viewport no renderer draws", 100000, 100000, view, projection, "(got 100000 x 100000)"},
        {"a NaN view", 320, 200, nanView, projection,
         "Welkara: Atmosphere::SetCameraMatrix ignored: the matrix must hold finite numbers (got nan in element 13)"},
        {"an infinite projection", 320, 200, view, infiniteProjection,
         "Welkara: Atmosphere::SetProjectionMatrix ignored: the matrix must hold finite numbers (got -inf in element "
         "0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the counts below begin at zero.
        TestSupport::MessageCapture messages;
        // Three frames with the same fault must give one message, not three. The setters that get
        // good values in the same frame must stay silent.
        for (int frame = 0; frame < 3; ++frame) {
            atmosphere.SetCameraMatrix(c.view);
            atmosphere.SetProjectionMatrix(c.projection);
            atmosphere.SetViewport(3, 4, c.width, c.height);
        }
        ASSERT_EQ(messages.debug.size(), 1u) << messages.DebugText();
        // Searches for a part of the message, since some cases give only the end that holds the
        // numbers.
        EXPECT_NE(messages.debug.front().find(c.said), std::string::npos) << messages.DebugText();
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(camera->GetViewport(x, y, width, height));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 200);
        const auto same = [](const Welkara::Matrix4& a, const Welkara::Matrix4& b) {
            // Compares the 16 elements as one run. A NaN equals nothing, itself included, so a
            // matrix that had let one in would fail here.
            return std::equal(&a.elem[0][0], &a.elem[0][0] + 16, &b.elem[0][0]);
        };
        EXPECT_TRUE(same(camera->GetModelview(), takenView));
        EXPECT_TRUE(same(camera->GetProjection(), takenProjection));

        // Once good values were taken, the same fault is said again.
        atmosphere.SetCameraMatrix(view);
        atmosphere.SetProjectionMatrix(projection);
        atmosphere.SetViewport(3, 4, 320, 200);
        atmosphere.SetCameraMatrix(c.view);
        atmosphere.SetProjectionMatrix(c.projection);
        atmosphere.SetViewport(3, 4, c.width, c.height);
        ASSERT_EQ(messages.debug.size(), 2u) << messages.DebugText();
        EXPECT_NE(messages.debug.back().find(c.said), std::string::npos) << messages.DebugText();
        // Good values once more, so that the next case starts with the same view and its first
        // refusal is reported.
        atmosphere.SetCameraMatrix(view);
        atmosphere.SetProjectionMatrix(projection);
        atmosphere.SetViewport(3, 4, 320, 200);
    }
}

// Three façades live at once and are deleted in an order unlike that of their making. The loader
// and generator must be the same for all of them and last until the third deletion.
TEST_F(AtmosphereInitializeTest, LaterFacadesShareTheProcessObjectsAndReportBackEndFailures)
{
    AtmosphereFolder folder("# empty\n", true);
    auto* first = new Atmosphere();
    // Already there before Initialize: constructing the first façade is enough to make the shared
    // objects.
    Welkara::ResourceLoader* loader = Welkara::GetProcessResourceLoader();
    Welkara::RandomNumberGenerator* generator = Welkara::GetProcessRandomNumberGenerator();
    ASSERT_EQ(first->Initialize(0, folder.Path(), true, nullptr), Atmosphere::kOk);

    // The first façade keeps the module loaded, so its answers can be changed.
    folder.Control()->results["Load3DTextureRGB"] = 0;
    auto* second = new Atmosphere();
    EXPECT_EQ(Welkara::GetProcessResourceLoader(), loader);
    EXPECT_EQ(second->GetRandomNumberGenerator(), generator);
    EXPECT_EQ(second->Initialize(0, folder.Path(), true, nullptr), Atmosphere::kCloudTexturesFailed);
    // The renderer had started before the textures failed, so it still counts as initialised
    // although Initialize reports a failure.
    EXPECT_TRUE(second->IsRendererInitialized(nullptr));
    // The count goes up for each façade that loads the settings, and the second one keeps its load
    // although its textures failed.
    EXPECT_EQ(Welkara::Configuration::GetLoadCount(), 2);

    // The texture failure is still set as well, yet the refused renderer is what gets reported: it
    // is started first, and the textures are not reached.
    folder.Control()->results["SetEnvironment"] = 0;
    auto* third = new Atmosphere();
    EXPECT_EQ(third->Initialize(0, folder.Path(), true, nullptr), Atmosphere::kRendererRefused);
    const std::string refused = third->DescribeInitializeResult(Atmosphere::kRendererRefused);
    // Finding the text at position 0 means the message begins with it; whatever follows is left
    // open.
    EXPECT_EQ(refused.find("The sky's renderer module \"" + std::string(folder.Path()) +
                           "VC14/x64/WelkaraOpenGL-MT-DLL.so\" could not start on renderer type 0: no OpenGL "
                           "context is current on this thread"),
              0u)
        << refused;
    // A refused renderer leaves a stream behind, unlike a missing configuration, so a host cannot
    // take the stream's presence for success.
    EXPECT_NE(third->GetDefaultStream(), nullptr);
    EXPECT_FALSE(third->IsRendererInitialized(nullptr));

    delete first;
    // The façade that made the shared objects is gone, but two others still use them.
    EXPECT_EQ(Welkara::GetProcessResourceLoader(), loader);
    EXPECT_EQ(Welkara::GetProcessRandomNumberGenerator(), generator);
    delete third;
    delete second;
    EXPECT_EQ(Welkara::GetProcessResourceLoader(), nullptr);
    // Each façade gave its load back on deletion, the failed ones too.
    EXPECT_EQ(Welkara::Configuration::GetLoadCount(), 0);
}

// A stream's parts may still use the loader, generator and settings as they are destroyed, so the
// façade has to drop its stream first. The fake sky's destructor is the point from which the order
// is observed.
TEST_F(AtmosphereInitializeTest, TheLastFacadeTearsItsStreamDownBeforeTheProcessObjects)
{
    AtmosphereFolder folder("# empty\n", true);
    WelkaraTest::UseFakeSky(true);
    // All start as false, so the test also fails if the sky is never destroyed.
    bool sawLoader = false, sawGenerator = false, sawConfiguration = false;
    WelkaraTest::FakeSky::OnDestroy() = [&] {
        sawLoader = Welkara::GetProcessResourceLoader() != nullptr;
        sawGenerator = Welkara::GetProcessRandomNumberGenerator() != nullptr;
        sawConfiguration = Welkara::Configuration::GetLoadCount() > 0;
    };
    auto* atmosphere = new Atmosphere();
    ASSERT_EQ(atmosphere->Initialize(0, folder.Path(), true, nullptr), Atmosphere::kOk);
    // Without a sky there would be no destructor to watch, so this is checked before the façade is
    // deleted.
    ASSERT_NE(atmosphere->GetDefaultStream()->GetSky(), nullptr);
    delete atmosphere;
    EXPECT_TRUE(sawLoader);
    EXPECT_TRUE(sawGenerator);
    EXPECT_TRUE(sawConfiguration);
    // The other half of the order: what was alive during the teardown is gone once it has ended.
    EXPECT_EQ(Welkara::GetProcessResourceLoader(), nullptr);
}

} // namespace
