// Camera streams: per-object records, shader wrappers and other objects of
// the floors above held by their kind, and the sky objects made through the
// hooks the library's parts register.
#include "clouds/cumulus/CumulusCloudRenderingParameters.h"
#include "model/SkyShaders.h"
#include "support/AtmosphereFolder.h"
#include "support/SkyHooks.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/StreamObjectKind.h>
#include <Welkara/Extension/TcsUserData.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>

namespace {

using Welkara::ThreadCameraStreamData;

// Counts its own deletion in an int that belongs to the test, so that int has to outlive the
// record. The destructor overrides the base's, so deleting through a TcsUserData pointer is
// counted as well.
struct CountedData : Welkara::TcsUserData {
    explicit CountedData(int* deletions) : deletions_(deletions) {}
    ~CountedData() override { ++*deletions_; }
    int* deletions_;
};

class CameraStreamTest : public ::testing::Test {
protected:
    // Uses ASSERT in SetUp, where a fatal failure makes gtest skip the test body; the tests can
    // rely on an initialised façade.
    void SetUp() override
    {
        Welkara::Configuration::Clear();
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
    }

    // Declared before atmosphere_, so the folder is there when the façade is initialised from its
    // path and is destroyed only after it.
    WelkaraTest::AtmosphereFolder folder_{"# empty\n", true};
    Welkara::Atmosphere atmosphere_;
};

// Gives three records three different ends: one is deleted through the stream, one is taken back
// by the caller, and one is left for the stream's destructor to report and delete.
TEST_F(CameraStreamTest, LeftRecordsAreReportedOnceAndDeleted)
{
    int deletions = 0;
    auto* stream = new ThreadCameraStreamData(true, 1.0, true);
    // Only the addresses serve as keys; the values are never looked at.
    int key1 = 0, key2 = 0;
    stream->SetUserData(&key1, new CountedData(&deletions));
    stream->SetUserData(&key2, new CountedData(&deletions));
    auto* removed = new CountedData(&deletions);
    int key3 = 0;
    stream->SetUserData(&key3, removed);
    // Unlinks the record without deleting it, so ownership returns to the test. That is why
    // deletions is 1 after the next delete and not 2.
    stream->RemoveUserData(&key3);
    EXPECT_EQ(stream->GetUserData(&key3), nullptr);
    stream->DeleteUserData(&key2);
    EXPECT_EQ(deletions, 1);

    ::testing::internal::CaptureStdout();
    delete stream;
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Compares the whole output, so a second report or any other line printed by the destructor
    // fails the test.
    EXPECT_EQ(out, "potential leak elsewhere, deleting entries in: mapUserPointerToUserData\n");
    // The two are key2's record, deleted by request, and key1's, deleted with the stream. The
    // removed one is still alive.
    EXPECT_EQ(deletions, 2);
    delete removed;
}

TEST_F(CameraStreamTest, WrappersAreMadeOnceUntilDeleted)
{
    ThreadCameraStreamData* stream = atmosphere_.GetDefaultStream();
    Welkara::SkyShaders* first = stream->GetSkyShaders(0);
    ASSERT_NE(first, nullptr);
    // The index does not select a wrapper of its own: 0 and 1 share one object.
    EXPECT_EQ(stream->GetSkyShaders(1), first);

    // Shaders may already have been loaded while the façade was set up, so only the difference
    // from here counts.
    const int loadsBefore = folder_.Control()->Count("LoadShaderFromFile");
    ASSERT_NE(stream->GetCirrusShader(), nullptr);
    EXPECT_EQ(stream->GetCirrusShader(), stream->GetCirrusShader());
    // Three requests, one load: the wrapper is kept after the first.
    EXPECT_EQ(folder_.Control()->Count("LoadShaderFromFile"), loadsBefore + 1);
    stream->DeleteCirrusShader();
    ASSERT_NE(stream->GetCirrusShader(), nullptr);
    // Deleting the wrapper really forgets it, so the next request goes back to the file.
    EXPECT_EQ(folder_.Control()->Count("LoadShaderFromFile"), loadsBefore + 2);
}

// The stream's named wrappers, each a kind of its own.
using WrapperGetter = void* (*)(ThreadCameraStreamData* stream);
// Lambdas without captures convert to plain function pointers, and the explicit void* return gives
// the differently typed getters one signature. The order matters: the test below takes entry 4 to
// be the cirrus getter.
const WrapperGetter kWrapperGetters[] = {
    [](ThreadCameraStreamData* s) -> void* { return s->GetSkyShaders(0); },
    [](ThreadCameraStreamData* s) -> void* { return s->GetAtmosphereFromSpaceShader(1); },
    [](ThreadCameraStreamData* s) -> void* { return s->GetStratocumulusShaders(); },
    [](ThreadCameraStreamData* s) -> void* { return s->GetFlareShader(); },
    [](ThreadCameraStreamData* s) -> void* { return s->GetCirrusShader(); },
    [](ThreadCameraStreamData* s) -> void* { return s->GetStratusShader(); },
    [](ThreadCameraStreamData* s) -> void* { return s->GetStarShader(); },
    [](ThreadCameraStreamData* s) -> void* { return s->GetGlareShader(); },
    [](ThreadCameraStreamData* s) -> void* { return s->GetPrecipitationShaders(); },
};

// Collects the pointers in a set while all the wrappers are alive. If two getters shared a
// wrapper, the set would be smaller than the table.
TEST_F(CameraStreamTest, EachNamedWrapperIsKeptApartAndForgottenAlone)
{
    ThreadCameraStreamData* stream = atmosphere_.GetDefaultStream();
    std::set<void*> wrappers;
    for (WrapperGetter get : kWrapperGetters) {
        void* wrapper = get(stream);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(get(stream), wrapper);
        wrappers.insert(wrapper);
    }
    EXPECT_EQ(wrappers.size(), std::size(kWrapperGetters));

    // The stratus deck lets its program go: only that one is loaded again.
    const int loadsBefore = folder_.Control()->Count("LoadShaderFromFile");
    stream->DeleteStratusShader();
    for (WrapperGetter get : kWrapperGetters) ASSERT_NE(get(stream), nullptr);
    // Every getter ran again, yet only one file was loaded: the other wrappers came from what the
    // stream had kept.
    EXPECT_EQ(folder_.Control()->Count("LoadShaderFromFile"), loadsBefore + 1);
    EXPECT_EQ(stream->GetCirrusShader(), kWrapperGetters[4](stream));
}

// An object of a kind the ground has never heard of, as a new deck defines one.
struct Counted {
    // Pairs with the destructor to keep Live() equal to the number of objects alive, so both leaks
    // and missing deletions show up as a wrong count.
    explicit Counted(int argument) : argument(argument) { ++Live(); }
    ~Counted() { --Live(); }
    // A function-local static needs no separate definition. It is shared by the whole process, so
    // a test has to bring it back to 0.
    static int& Live()
    {
        static int live = 0;
        return live;
    }
    int argument;
};

// A kind is a pair of functions, one to make the object and one to delete it. The stream holds the
// result as void*, so the deleter must cast back to the exact type the maker created.
constexpr Welkara::StreamObjectKind kCountedKind = {
    [](ThreadCameraStreamData*, int argument) -> void* { return new Counted(argument); },
    [](void* made) { delete static_cast<Counted*>(made); }};

// Follows one object through each way it can go: by its kind, with all the shaders, and with the
// stream itself.
TEST_F(CameraStreamTest, AKindOfADecksOwnIsMadeOnRequestAndDeletedWithTheShaders)
{
    auto* stream = new ThreadCameraStreamData(true, 1.0, false);
    // Find only looks; unlike Get it makes nothing when the object is absent.
    EXPECT_EQ(stream->FindStreamObject(kCountedKind), nullptr);
    auto* first = static_cast<Counted*>(stream->GetStreamObject(kCountedKind, 7));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->argument, 7);
    // The argument counts only when the object is made. The 9 is ignored here because the object
    // made with 7 is still held.
    EXPECT_EQ(stream->GetStreamObject(kCountedKind, 9), first);
    EXPECT_EQ(stream->FindStreamObject(kCountedKind), first);
    EXPECT_EQ(Counted::Live(), 1);

    stream->DeleteStreamObject(kCountedKind);
    EXPECT_EQ(Counted::Live(), 0);
    EXPECT_EQ(stream->FindStreamObject(kCountedKind), nullptr);
    // With the old object gone, the same request now makes a new one and the 9 takes effect.
    EXPECT_EQ(static_cast<Counted*>(stream->GetStreamObject(kCountedKind, 9))->argument, 9);

    stream->DeleteShaders();
    EXPECT_EQ(Counted::Live(), 0);
    EXPECT_EQ(stream->FindStreamObject(kCountedKind), nullptr);
    // Makes one more object, so that the stream's destructor has something to delete and the final
    // count of 0 means something.
    stream->GetStreamObject(kCountedKind);
    delete stream;
    EXPECT_EQ(Counted::Live(), 0);
}

// Making a façade registers every part of the library, once however many
// are made; the cumulus settings come with each stream, read from the
// configuration as the stream is made.
TEST(CameraStreamHooks, TheFirstFacadeRegistersEveryPartOnce)
{
    Welkara::Configuration::Clear();
    WelkaraTest::AtmosphereFolder folder("cumulus-recompile-budget=3\n", true);
    Welkara::Atmosphere atmosphere;
    // Never initialised; it is here only so that a second façade has the chance to register the
    // parts again.
    Welkara::Atmosphere second;
    const Welkara::SkyObjectFactories& hooks = Welkara::GetSkyObjectFactories();
    EXPECT_NE(hooks.createSky, nullptr);
    EXPECT_NE(hooks.createCrepuscularRays, nullptr);
    EXPECT_NE(hooks.createLensFlare, nullptr);
    EXPECT_NE(hooks.createShadowMap, nullptr);
    EXPECT_NE(hooks.createEnvironmentMap, nullptr);
    EXPECT_NE(hooks.createAtmosphereFromSpace, nullptr);
    EXPECT_NE(hooks.createPrecipitationManager, nullptr);
    // Registering twice would leave two entries here.
    ASSERT_EQ(hooks.streamSettings.size(), 1u);
    EXPECT_EQ(hooks.streamSettings, WelkaraTest::BuiltInSkyHooks().streamSettings);

    ASSERT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Welkara::Atmosphere::kOk);
    // Set after Initialize, when the default stream already has its settings. The folder's value
    // of 3 must survive, and the 5 must not show.
    Welkara::Configuration::Set("cumulus-recompile-budget", "5");
    ThreadCameraStreamData* stream = atmosphere.GetDefaultStream();
    const Welkara::CumulusCloudRenderingParameters* settings = stream->GetCumulusCloudRenderingParameters();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetRecompileBudget(), 3);
    EXPECT_EQ(stream->GetCumulusCloudRenderingParameters(), settings);
}

TEST(CameraStreamHooks, WithoutHooksTheStreamHasNoSkyObjects)
{
    Welkara::Configuration::Clear();
    WelkaraTest::AtmosphereFolder folder("# empty\n", true);
    // Made before the hooks are cleared: constructing the first façade registers the parts, which
    // would fill the hooks again if this test ran first or alone.
    Welkara::Atmosphere atmosphere;
    // The built-in hooks come back when the test ends.
    struct Unhooked {
        // Clears the global hooks on construction and restores them on destruction, so they come
        // back even when an ASSERT leaves the test early. The stream settings hook stays as it is.
        Unhooked()
        {
            Welkara::SkyObjectFactories& hooks = WelkaraTest::SkyHooks();
            hooks.createSky = nullptr;
            hooks.createLensFlare = nullptr;
            hooks.createEnvironmentMap = nullptr;
            hooks.createAtmosphereFromSpace = nullptr;
            hooks.createCrepuscularRays = nullptr;
            hooks.createShadowMap = nullptr;
            hooks.createPrecipitationManager = nullptr;
        }
        ~Unhooked() { WelkaraTest::SkyHooks() = WelkaraTest::BuiltInSkyHooks(); }
    } unhooked;
    // The missing sky is reported, but the façade stays usable enough to hand out its default
    // stream, on which the checks below depend.
    EXPECT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Welkara::Atmosphere::kSkyUnavailable);
    EXPECT_EQ(atmosphere.GetAtmosphereFromSpace(), nullptr);
    ThreadCameraStreamData* stream = atmosphere.GetDefaultStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetSky(), nullptr);
    EXPECT_EQ(stream->GetLensFlare(), nullptr);
    EXPECT_EQ(stream->GetCrepuscularRays(), nullptr);
    EXPECT_EQ(stream->GetPrecipitationManager(), nullptr);
    EXPECT_EQ(stream->GetOrCreateShadowMap(atmosphere.GetFrameContext()), nullptr);
    void* texture = nullptr;
    Welkara::Matrix4 lightViewProjection, textureMatrix;
    EXPECT_FALSE(atmosphere.GenerateShadowMap(texture, lightViewProjection, textureMatrix, false, 0.1f, false, -1.0,
                                              0.5, nullptr));
    EXPECT_FALSE(atmosphere.GetEnvironmentMap(texture, 6, false, 0, true, true, false, nullptr));
    // Calls that give up early must still pop each state they pushed, or the host's render state
    // would stay changed.
    EXPECT_EQ(folder.Control()->Count("PushAllState"), folder.Control()->Count("PopAllState"));
}

} // namespace
