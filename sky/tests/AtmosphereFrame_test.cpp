// The façade's per-frame passes over the recording back-end: the renderer
// calls of a stream without a sky, the once-a-frame update and culling, the
// cloud lighting pass, and the mutex held around the passes.
#include "support/AtmosphereFolder.h"
#include "support/CountingCloudLayer.h"
#include "support/FakeSky.h"
#include "support/SkyHooks.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/CrepuscularRays.h>
#include <Welkara/Extension/EnvironmentMap.h>
#include <Welkara/Extension/LensFlare.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScenePasses.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

using Welkara::Atmosphere;
using WelkaraTest::CountingCloudLayer;

// The stream makes this object through a hook, so a test never holds a pointer to it; the counters
// are therefore static and shared by the whole process. A test that reads them must set them back
// to zero first.
struct FakeRays : Welkara::CrepuscularRays {
    static int& Updates() { static int n = 0; return n; }
    static int& Draws() { static int n = 0; return n; }
    void SetStrength(float) override {}
    void Update(Welkara::Ephemeris*, const Welkara::Color&, bool, double, Welkara::Camera*,
                Welkara::ThreadCameraStreamData*) override { ++Updates(); }
    void BeginOccluders(Welkara::ThreadCameraStreamData*) override {}
    bool DrawOccluders(const Welkara::FrameContext*, Welkara::Camera*, Welkara::ThreadCameraStreamData*) override
    {
        return true;
    }
    bool Draw(float, Welkara::ThreadCameraStreamData*) override
    {
        ++Draws();
        return true;
    }
    bool IsDrawingOccluders() const override { return false; }
};

// Measures the sun (or not) and finds this share of it in sight.
struct FakeFlare : Welkara::LensFlare {
    // Static for the same reason as the ray counters, and it outlives a test: whoever turns it off
    // has to turn it on again.
    static bool& Measures() { static bool on = true; return on; }
    void UpdateVisibility(bool, float, unsigned, Welkara::Camera*, Welkara::BillboardMatrixSource*) override {}
    void Draw(float, Welkara::ThreadCameraStreamData*) override {}
    bool MeasuresSun() const override { return Measures(); }
    // The value is recognisable on purpose: it has to come back in the sky's log as
    // "DrawSunGlare(0.4)".
    float GetSunVisibility() const override { return 0.4f; }
};

// Stands in for a cube map that re-enters the façade while it renders. Made() counts the objects
// built in the process, while renders adds up the faces asked of this one object, so a test can
// tell a map used again from a map made anew.
struct FakeEnvironmentMap : Welkara::EnvironmentMap {
    static int& Made() { static int n = 0; return n; }
    explicit FakeEnvironmentMap(Welkara::ThreadCameraStreamData* stream) : stream(stream) { ++Made(); }
    bool Render(int faces, bool, bool, bool, bool, Welkara::ScenePasses* passes) override
    {
        renders += faces;
        // Each face runs the façade's passes, which leave their fog state.
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        // Puts a fog density of 0.25 in the renderer that the view never asked for. Unless the
        // façade puts the view's fog back after the render, the test finds this value in the
        // renderer.
        stream->GetRenderer()->ConfigureFog(0.25, 0.0, 0.0, grey);
        // Runs a nested objects pass from inside GetEnvironmentMap, so the façade's own fog
        // settings are exposed to change as well as the renderer's.
        passes->DrawObjects(false, false, true, 0.0f, false, nullptr, true, true, true, false, nullptr);
        return true;
    }
    // Hands out the object itself as the texture. Equal textures then mean the same map, and the
    // test can cast the pointer back to read renders.
    void* GetNativeTexture() override { return this; }
    Welkara::ThreadCameraStreamData* stream;
    int renders = 0;
};

// Runs the façade against a recording renderer whose calls are kept in the folder's control block.
// SetUp only chooses the sky; each test calls Init itself, so it can change hooks first or expect
// another result.
class AtmosphereFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings are held for the whole process, so what an earlier test loaded has to go before
        // this façade reads its own.
        Welkara::Configuration::Clear();
        WelkaraTest::UseFakeSky(withSky_);
    }
    void TearDown() override { WelkaraTest::UseFakeSky(false); }

    void Init(int expected = Atmosphere::kOk)
    {
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), expected);
        // Drops what initialisation recorded, so that later counts and sequences hold the calls of
        // the passes alone.
        folder_.Control()->calls.clear();
    }
    bool DrawSky(double skyBoxSize = 0.0)
    {
        return atmosphere_.DrawSky(true, false, skyBoxSize, true, true, true, nullptr, 0, 0, nullptr);
    }
    bool DrawObjects(float rays = 0.0f)
    {
        return atmosphere_.DrawObjects(true, true, true, rays, false, nullptr, true, true, true, false, nullptr);
    }
    // The pointer stays with the test for reading counters and setting coverage, but the deck is
    // handed to the conditions and nothing here deletes it.
    CountingCloudLayer* AddLayer()
    {
        auto* layer = new CountingCloudLayer();
        atmosphere_.GetConditions()->AddCloudLayer(layer);
        return layer;
    }
    // The recorded calls among the given names, in order.
    std::vector<std::string> CallsNamed(const std::vector<std::string>& names) const
    {
        std::vector<std::string> out;
        // The recorded calls form the outer loop, so the result follows the order of the calls and
        // not that of the names.
        for (const std::string& call : folder_.Control()->calls)
            for (const std::string& name : names)
                if (call.compare(0, name.size() + 1, name + "(") == 0) out.push_back(name);
        return out;
    }

    // Read in SetUp, so a derived fixture has to set it in its constructor; a change made in the
    // test body comes too late.
    bool withSky_ = false;
    // Declared before the façade, so it is destroyed after it, and the recording back-end's folder
    // is still there while the façade shuts down.
    WelkaraTest::AtmosphereFolder folder_{"# empty\n", true};
    Atmosphere atmosphere_;
};

// Initialize reports the missing sky, yet the stream exists and both passes still return true. The
// renderer's state has to be pushed, reset and popped as usual, because the host goes on drawing
// with the same renderer.
TEST_F(AtmosphereFrameTest, PassesWithoutASkyKeepTheirStateCallsAndSkipTheRest)
{
    WelkaraTest::SkyHooks().createSky = nullptr;
    Init(Atmosphere::kSkyUnavailable);
    ASSERT_TRUE(DrawSky());
    // Only these names are compared; other renderer calls may come between them without failing
    // the test.
    const std::vector<std::string> names = {"HeartBeat", "PushAllState", "PopAllState", "SetContext",
                                            "SetReverseZ", "ClearDepth", "SetDefaultState", "UnbindShader",
                                            "BackfaceCullClockwise"};
    const std::vector<std::string> sky = {"HeartBeat", "PushAllState", "SetContext", "SetReverseZ",
                                          "UnbindShader", "SetDefaultState", "ClearDepth", "UnbindShader",
                                          "PopAllState"};
    EXPECT_EQ(CallsNamed(names), sky);
    EXPECT_EQ(folder_.Control()->Count("ClearDepth"), 1);

    // Starts a new record, so the objects pass is compared without the sky pass before it.
    folder_.Control()->calls.clear();
    ASSERT_TRUE(DrawObjects(0.8f));
    const std::vector<std::string> objects = {"HeartBeat", "PushAllState", "BackfaceCullClockwise",
                                              "UnbindShader", "SetDefaultState", "UnbindShader",
                                              "BackfaceCullClockwise", "PopAllState"};
    EXPECT_EQ(CallsNamed(names), objects);
}

// The size is refused before anything is touched: not even the heartbeat reaches the renderer. The
// in-pass flag must be down as well, or later calls would believe that a sky pass is still
// running.
TEST_F(AtmosphereFrameTest, NegativeSkyBoxSizeDrawsNothing)
{
    Init();
    EXPECT_FALSE(DrawSky(-1.0));
    EXPECT_TRUE(folder_.Control()->calls.empty());
    EXPECT_FALSE(atmosphere_.GetDefaultStream()->IsInDrawSky());
}

// A frame that the host has updated and culled itself must not be updated again by its sky pass,
// and the pass must use up that mark. The counts run 1 after the first frame, 2 after the host's
// calls, still 2 after the next pass, then 5 after three plain frames.
TEST_F(AtmosphereFrameTest, AHostUpdateCountsForOneFrameOnly)
{
    Init();
    CountingCloudLayer* layer = AddLayer();
    ASSERT_TRUE(DrawSky());
    EXPECT_EQ(layer->updates, 1);
    EXPECT_EQ(layer->culls, 1);

    // These calls come after a first sky pass because, before one, they would leave the deck
    // alone, as the next test shows.
    atmosphere_.UpdateSkyAndClouds(false, nullptr);
    atmosphere_.CullCloudLayers(true, nullptr, nullptr);
    EXPECT_EQ(layer->updates, 2);
    ASSERT_TRUE(DrawSky());
    EXPECT_EQ(layer->updates, 2);
    EXPECT_EQ(layer->culls, 2);

    // Later frames update again by themselves.
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(DrawSky());
    EXPECT_EQ(layer->updates, 5);
    EXPECT_EQ(layer->culls, 5);
}

// With no sky pass behind it, the façade ignores both requests: neither counter of the deck moves.
TEST_F(AtmosphereFrameTest, UpdatesWaitForTheFirstSkyPass)
{
    Init();
    CountingCloudLayer* layer = AddLayer();
    atmosphere_.UpdateSkyAndClouds(false, nullptr);
    atmosphere_.CullCloudLayers(true, nullptr, nullptr);
    EXPECT_EQ(layer->updates, 0);
    EXPECT_EQ(layer->culls, 0);
}

// The deck's update callback runs in the middle of DrawSky, which gives the test a point where the
// mutex is known to be held. From there the same thread calls the façade again, and a second
// thread tries to and has to wait.
TEST_F(AtmosphereFrameTest, AnotherThreadWaitsForThePassWhileItsOwnThreadReenters)
{
    Init();
    CountingCloudLayer* layer = AddLayer();
    std::future<void> other;
    // Starts as true so that the test fails if the callback never runs.
    bool otherFinishedDuringPass = true;
    layer->onUpdate = [&] {
        // Same thread, mutex already held: no deadlock.
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        atmosphere_.SetCameraMatrix(identity);
        // The launch policy matters: a deferred task would start no thread, and wait_for would
        // answer "deferred", which is not "ready", so the check would pass without testing the
        // lock.
        other = std::async(std::launch::async, [this] { atmosphere_.SetViewport(0, 0, 32, 16); });
        // The wait has to time out. Waiting here without a limit would deadlock, since the other
        // thread needs the mutex that this pass holds.
        otherFinishedDuringPass =
            other.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
    };
    ASSERT_TRUE(DrawSky());
    EXPECT_FALSE(otherFinishedDuringPass);
    // Joins the other thread before the camera is read: the viewport call was only delayed, so its
    // width of 32 must have arrived by now.
    other.get();
    int x, y, w, h;
    ASSERT_TRUE(atmosphere_.GetDefaultStream()->GetCamera()->GetViewport(x, y, w, h));
    EXPECT_EQ(w, 32);
}

class AtmosphereFrameWithSkyTest : public AtmosphereFrameTest {
protected:
    // Set in the constructor because the test framework runs SetUp after it, and SetUp is where
    // the fake sky is chosen.
    AtmosphereFrameWithSkyTest() { withSky_ = true; }
};

// The log fixes the order inside the pass: the overcast settings go in before Update, so the sky
// is computed with them, and the glare flag is set before Draw.
TEST_F(AtmosphereFrameWithSkyTest, SkyPassUpdatesAndDrawsTheSky)
{
    Init();
    // Asked for after Init, since it is Initialize that creates the sky.
    WelkaraTest::FakeSky* sky = WelkaraTest::FakeSky::Last();
    ASSERT_NE(sky, nullptr);
    ASSERT_TRUE(atmosphere_.DrawSky(true, false, 0, false, false, true, nullptr, 90.0, 0.5, nullptr));
    // The default flare cannot measure the sun without an ephemeris.
    const std::vector<std::string> expected = {"SetOvercast(true)", "SetOvercastParameters", "Update",
                                               "SetSunGlareOverScene(false)", "Draw"};
    EXPECT_EQ(sky->calls, expected);
    // The host gives the angle in degrees and the sky receives radians: 90 becomes pi / 2, about
    // 1.5708.
    EXPECT_NEAR(sky->lastDraw.skyBoxOffsetAngle, 3.14159265 / 2, 1e-12);
    EXPECT_FALSE(sky->lastDraw.drawStars);
    EXPECT_EQ(sky->turbidity, atmosphere_.GetConditions()->GetTurbidity());
    // The fourth argument of DrawSky was false here, and the depth buffer is left alone; the
    // passes in this fixture that give true there do clear it.
    EXPECT_EQ(folder_.Control()->Count("ClearDepth"), 0);

    // Starts out of range, so an output that the call leaves unwritten fails the checks.
    float r = -1, g = -1, b = -1;
    atmosphere_.GetAmbientColor(&r, &g, &b, nullptr);
    EXPECT_FLOAT_EQ(r, 0.25f);   // normalised by the largest channel
    EXPECT_FLOAT_EQ(b, 1.0f);
}

// The host readies the frame first (its light comes from the sky) and draws
// the sky behind its scene later: the frame is updated, culled and lit once.
TEST_F(AtmosphereFrameWithSkyTest, AnUpdateOnlyPassReadiesTheFramesSkyBehindTheScene)
{
    Init();
    WelkaraTest::FakeSky* sky = WelkaraTest::FakeSky::Last();
    ASSERT_NE(sky, nullptr);
    CountingCloudLayer* layer = AddLayer();
    auto readyOnly = [this] { return atmosphere_.DrawSky(false, false, 0, false, true, false, nullptr, 0, 0, nullptr); };
    auto behindScene = [this] { return atmosphere_.DrawSky(true, false, 0, true, false, true, nullptr, 0, 0, nullptr); };
    // Three passes make one frame. The ready-only pass does the update, culling and lighting, the
    // second pass finds them done and only draws the sky, and the objects pass closes the frame,
    // so each counter equals the frame number.
    for (int frame = 1; frame <= 2; ++frame) {
        sky->calls.clear();
        ASSERT_TRUE(readyOnly());
        ASSERT_TRUE(behindScene());
        ASSERT_TRUE(DrawObjects());
        EXPECT_EQ(layer->updates, frame);
        EXPECT_EQ(layer->culls, frame);
        EXPECT_EQ(std::count(sky->calls.begin(), sky->calls.end(), "Update"), 1);
        EXPECT_EQ(std::count(sky->calls.begin(), sky->calls.end(), "Draw"), 1);
    }
    // One lighting pass (0) and one drawing pass (1) a frame.
    ASSERT_EQ(layer->draws.size(), 4u);
    // A draw's log entry starts with its pass number, and letters may follow it, so only the first
    // character is compared: 0, 1, 0, 1 over the two frames.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(layer->draws[i][0], i % 2 ? '1' : '0');
    EXPECT_EQ(folder_.Control()->Count("ClearDepth"), 2);

    // Nothing carries over a frame that ends without the sky drawn, nor to a
    // pass that readies the frame again.
    ASSERT_TRUE(readyOnly());
    ASSERT_TRUE(DrawObjects());
    ASSERT_TRUE(behindScene());
    ASSERT_TRUE(readyOnly());
    ASSERT_TRUE(readyOnly());
    EXPECT_EQ(layer->updates, 6);
}

// Three lighting passes run in a row to show that each request is used up by one pass: "0R" for
// the time just set, "0F" for the forced one, then a plain "0". The drawing pass "1" carries no
// mark.
TEST_F(AtmosphereFrameWithSkyTest, ForcedRelightReachesTheNextLightingPassOnly)
{
    Init();
    CountingCloudLayer* layer = AddLayer();
    atmosphere_.GetConditions()->EnableTimePassage(true, -1);
    ASSERT_TRUE(DrawSky());       // the time just set asks for one relight
    atmosphere_.ForceLightingRecompute(nullptr);
    ASSERT_TRUE(DrawSky());
    ASSERT_TRUE(DrawSky());
    ASSERT_TRUE(DrawObjects());
    const std::vector<std::string> expected = {"0R", "0F", "0", "1"};
    EXPECT_EQ(layer->draws, expected);
}

TEST_F(AtmosphereFrameWithSkyTest, CloudCoverageCombinesTheDecks)
{
    Init();
    EXPECT_EQ(atmosphere_.GetCloudCoverage(nullptr, nullptr), 0.0);
    AddLayer()->coverage = 0.5;
    AddLayer()->coverage = 0.5;
    // The clear shares are multiplied: 1 - 0.5 * 0.5 = 0.75. Adding the decks would give 1.0, a
    // closed sky.
    EXPECT_DOUBLE_EQ(atmosphere_.GetCloudCoverage(nullptr, nullptr), 0.75);
}

// The strength stays at 0.8 throughout and only the decks change: none gives no rays, a
// half-covered sky gives one update and one draw, and full cover gives no further update.
TEST_F(AtmosphereFrameWithSkyTest, RaysNeedDecksThatLeaveSomeSkyClear)
{
    // The hook has to be in place before Init, which builds the stream and its rays, and goes back
    // right after it so that later streams get the built-in ones.
    WelkaraTest::SkyHooks().createCrepuscularRays =
        +[](Welkara::ThreadCameraStreamData*) -> Welkara::CrepuscularRays* { return new FakeRays(); };
    Init();
    WelkaraTest::SkyHooks().createCrepuscularRays = WelkaraTest::BuiltInSkyHooks().createCrepuscularRays;
    FakeRays::Updates() = FakeRays::Draws() = 0;
    ASSERT_TRUE(DrawObjects(0.8f));
    EXPECT_EQ(FakeRays::Updates() + FakeRays::Draws(), 0);

    CountingCloudLayer* layer = AddLayer();
    layer->coverage = 0.5;
    ASSERT_TRUE(DrawObjects(0.8f));
    EXPECT_EQ(FakeRays::Updates(), 1);
    EXPECT_EQ(FakeRays::Draws(), 1);

    layer->coverage = 1.0;
    ASSERT_TRUE(DrawObjects(0.8f));
    EXPECT_EQ(FakeRays::Updates(), 1);
}

// The sun's glare belongs to the viewer: it waits for the view's objects
// pass, which hands the sky the share of the sun the flare found in sight;
// a flare that does not measure the sun, or an environment map's faces,
// leave it in the sky pass.
TEST_F(AtmosphereFrameWithSkyTest, TheSunsGlareWaitsForTheViewsMeasureOfTheSun)
{
    WelkaraTest::SkyHooks().createLensFlare =
        +[](const Welkara::FrameContext*, Welkara::Ephemeris*, Welkara::RandomNumberGenerator*,
            Welkara::ThreadCameraStreamData*) -> Welkara::LensFlare* { return new FakeFlare(); };
    Init();
    WelkaraTest::SkyHooks().createLensFlare = WelkaraTest::BuiltInSkyHooks().createLensFlare;
    WelkaraTest::FakeSky* sky = WelkaraTest::FakeSky::Last();
    ASSERT_NE(sky, nullptr);
    // Keeps only the glare calls and the sky's own draw, then empties the log, so each use reports
    // what happened since the one before.
    auto glareCalls = [sky] {
        std::vector<std::string> out;
        for (const std::string& call : sky->calls)
            if (call.find("Glare") != std::string::npos || call == "Draw") out.push_back(call);
        sky->calls.clear();
        return out;
    };

    FakeFlare::Measures() = true;
    ASSERT_TRUE(DrawSky());
    ASSERT_TRUE(DrawObjects());
    EXPECT_EQ(glareCalls(), (std::vector<std::string>{"SetSunGlareOverScene(true)", "Draw", "DrawSunGlare(0.4)"}));

    // An environment map's faces, each with both passes.
    Welkara::ThreadCameraStreamData* stream = atmosphere_.GetDefaultStream();
    // The flag is raised by hand, so both passes run as they would for a face, without making a
    // map.
    stream->SetDrawingEnvironmentMap(true);
    ASSERT_TRUE(DrawSky());
    ASSERT_TRUE(DrawObjects());
    stream->SetDrawingEnvironmentMap(false);
    // The objects pass ran here too and added no DrawSunGlare: the glare stayed in the sky pass.
    EXPECT_EQ(glareCalls(), (std::vector<std::string>{"SetSunGlareOverScene(false)", "Draw"}));

    FakeFlare::Measures() = false;
    ASSERT_TRUE(DrawSky());
    EXPECT_EQ(glareCalls(), (std::vector<std::string>{"SetSunGlareOverScene(false)", "Draw"}));
    // The switch is static, so it is put back for the tests that run later in this process.
    FakeFlare::Measures() = true;
}

// The number after the face count and a flag is the key. Key 7 asked twice gives one map that
// rendered 6 + 2 = 8 faces, and key 8 gives a second map, so two were made.
TEST_F(AtmosphereFrameWithSkyTest, EnvironmentMapsAreKeptByKeyAndLeaveTheFogStateAlone)
{
    WelkaraTest::SkyHooks().createEnvironmentMap =
        +[](Welkara::ThreadCameraStreamData* stream) -> Welkara::EnvironmentMap* {
        return new FakeEnvironmentMap(stream);
    };
    Init();
    FakeEnvironmentMap::Made() = 0;
    // A normal pass sets the view's fog first, giving the values that the map renders must not
    // disturb.
    ASSERT_TRUE(DrawObjects());
    float density = 0, r = 0, g = 0, b = 0;
    atmosphere_.GetFogSettings(&density, &r, &g, &b, nullptr);

    void* texture = nullptr;
    ASSERT_TRUE(atmosphere_.GetEnvironmentMap(texture, 6, false, 7, true, true, false, nullptr));
    void* first = texture;
    EXPECT_NE(first, nullptr);
    ASSERT_TRUE(atmosphere_.GetEnvironmentMap(texture, 2, false, 7, true, true, false, nullptr));
    EXPECT_EQ(texture, first);
    EXPECT_EQ(static_cast<FakeEnvironmentMap*>(first)->renders, 8);
    ASSERT_TRUE(atmosphere_.GetEnvironmentMap(texture, 6, false, 8, true, true, false, nullptr));
    EXPECT_NE(texture, first);
    EXPECT_EQ(FakeEnvironmentMap::Made(), 2);
    WelkaraTest::SkyHooks().createEnvironmentMap = WelkaraTest::BuiltInSkyHooks().createEnvironmentMap;

    // Starts at -1, so values left unwritten cannot pass for the old ones.
    float after[4] = {-1, -1, -1, -1};
    atmosphere_.GetFogSettings(&after[0], &after[1], &after[2], &after[3], nullptr);
    EXPECT_EQ(after[0], density);
    EXPECT_EQ(after[1], r);
    double rendererDensity = 0, start = 0, end = 0;
    float rgba[4];
    // Asks the renderer as well as the façade, because the fake map wrote its fog straight to the
    // renderer, where the façade's own copy would not show it.
    atmosphere_.GetDefaultStream()->GetRenderer()->GetFog(&rendererDensity, &start, &end, rgba);
    EXPECT_EQ(static_cast<float>(rendererDensity), density);
    // Each state pushed for a map render has to be popped again, nested passes included.
    EXPECT_EQ(folder_.Control()->Count("PushAllState"), folder_.Control()->Count("PopAllState"));
}

} // namespace
