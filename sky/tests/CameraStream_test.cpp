// Camera streams: per-object records, shader wrappers made on request, and
// the sky objects made through the registered hooks.
#include "core/SkyObjectFactories.h"
#include "model/SkyShaders.h"
#include "support/AtmosphereFolder.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/TcsUserData.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Welkara::ThreadCameraStreamData;

struct CountedData : Welkara::TcsUserData {
    explicit CountedData(int* deletions) : deletions_(deletions) {}
    ~CountedData() override { ++*deletions_; }
    int* deletions_;
};

class CameraStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Welkara::Configuration::Clear();
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
    }

    WelkaraTest::AtmosphereFolder folder_{"# empty\n", true};
    Welkara::Atmosphere atmosphere_;
};

TEST_F(CameraStreamTest, LeftRecordsAreReportedOnceAndDeleted)
{
    int deletions = 0;
    auto* stream = new ThreadCameraStreamData(true, 1.0, true);
    int key1 = 0, key2 = 0;
    stream->SetUserData(&key1, new CountedData(&deletions));
    stream->SetUserData(&key2, new CountedData(&deletions));
    auto* removed = new CountedData(&deletions);
    int key3 = 0;
    stream->SetUserData(&key3, removed);
    stream->RemoveUserData(&key3);
    EXPECT_EQ(stream->GetUserData(&key3), nullptr);
    stream->DeleteUserData(&key2);
    EXPECT_EQ(deletions, 1);

    ::testing::internal::CaptureStdout();
    delete stream;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "potential leak elsewhere, deleting entries in: mapUserPointerToUserData\n");
    EXPECT_EQ(deletions, 2);
    delete removed;
}

TEST_F(CameraStreamTest, WrappersAreMadeOnceUntilDeleted)
{
    ThreadCameraStreamData* stream = atmosphere_.GetDefaultStream();
    Welkara::SkyShaders* first = stream->GetSkyShaders(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(stream->GetSkyShaders(1), first);

    const int loadsBefore = folder_.Control()->Count("LoadShaderFromFile");
    ASSERT_NE(stream->GetCirrusShader(), nullptr);
    EXPECT_EQ(stream->GetCirrusShader(), stream->GetCirrusShader());
    EXPECT_EQ(folder_.Control()->Count("LoadShaderFromFile"), loadsBefore + 1);
    stream->DeleteCirrusShader();
    ASSERT_NE(stream->GetCirrusShader(), nullptr);
    EXPECT_EQ(folder_.Control()->Count("LoadShaderFromFile"), loadsBefore + 2);
}

TEST(CameraStreamHooks, WithoutHooksTheStreamHasNoSkyObjects)
{
    Welkara::Configuration::Clear();
    WelkaraTest::AtmosphereFolder folder("# empty\n", true);
    Welkara::Atmosphere atmosphere;
    // The built-in hooks come back when the test ends.
    struct Unhooked {
        Unhooked()
        {
            Welkara::SkyObjectFactories& hooks = Welkara::GetSkyObjectFactories();
            hooks.createSky = nullptr;
            hooks.createLensFlare = nullptr;
            hooks.createEnvironmentMap = nullptr;
            hooks.createAtmosphereFromSpace = nullptr;
            hooks.createCrepuscularRays = nullptr;
            hooks.createShadowMap = nullptr;
            hooks.createPrecipitationManager = nullptr;
        }
        ~Unhooked() { Welkara::GetSkyObjectFactories() = Welkara::SkyObjectFactories(); }
    } unhooked;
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
    EXPECT_EQ(folder.Control()->Count("PushAllState"), folder.Control()->Count("PopAllState"));
}

} // namespace
