// The flare-line images behind the glare textures are drawn into the host's
// viewport and read back from where that viewport lies in the window.
#include "model/GlareResources.h"
#include "support/RecordingBackend.h"

#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class GlareFlareLinesTest : public ::testing::Test {
protected:
    GlareFlareLinesTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        Welkara::Configuration::Clear();
        Welkara::Configuration::Set("flare-lines", "4");
        folder_.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
    }

    // The GetPixels calls made while the glare textures are built with the
    // host viewport given.
    std::vector<std::string> ReadBacks(int x, int y, int width, int height)
    {
        Welkara::Renderer renderer(nullptr);
        void* context = nullptr;
        EXPECT_EQ(renderer.Initialize(0, true, nullptr, &context, false, false), Welkara::Renderer::kOk);
        renderer.SetViewport(x, y, width, height);
        WelkaraRecording::Control* control = folder_.Control(WelkaraTest::kOpenGLModule);
        control->calls.clear();
        Welkara::DefaultRandomNumberGenerator random;
        Welkara::GlareResources resources(&random, &renderer, nullptr, nullptr);
        std::vector<std::string> reads;
        for (const std::string& call : control->calls)
            if (call.rfind("GetPixels(", 0) == 0) reads.push_back(call);
        resources.ReleaseTextures();
        return reads;
    }

    WelkaraTest::RecordingBackendFolder folder_;
};

TEST_F(GlareFlareLinesTest, ReadBackStartsAtTheViewportCorner)
{
    // A view below a menu bar and beside a panel: the window corner is not the viewport's.
    const std::vector<std::string> reads = ReadBacks(30, 22, 800, 600);
    ASSERT_EQ(reads.size(), 2u);
    for (const std::string& call : reads) EXPECT_EQ(call.rfind("GetPixels(30,22,512,512,", 0), 0u) << call;
}

TEST_F(GlareFlareLinesTest, SmallViewportDrawsOffscreenAndReadsFromTheTextureCorner)
{
    const std::vector<std::string> reads = ReadBacks(30, 22, 400, 300);
    ASSERT_EQ(reads.size(), 2u);
    for (const std::string& call : reads) EXPECT_EQ(call.rfind("GetPixels(0,0,512,512,", 0), 0u) << call;
}

} // namespace
