// The sky façade on the real OpenGL back-ends in a headless context: it
// initialises fully and runs its sky and objects passes every frame of a
// simulated day, with the simulated clock passing and the clouds relit on
// schedule.
#include "support/BackendFixture.h"

#include "../../tests/support/CountingCloudLayer.h"
#include "../../tests/support/FakeSky.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/LocalTime.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/ResourceLoader.h>

#include <TestSupport/ScratchFolder.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace BackendTest {
namespace {

class FakeTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 1000;
};

class AtmosphereOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        Welkara::Configuration::Clear();
        WelkaraTest::UseFakeSky(true);
        atmosphere_.reset(new Welkara::Atmosphere());
    }

    void TearDown() override
    {
        atmosphere_.reset();
        WelkaraTest::UseFakeSky(false);
    }

    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
};

TEST_P(AtmosphereOnBackends, RunsEveryFrameOfASimulatedDay)
{
    ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
              Welkara::Atmosphere::kOk);
    ASSERT_TRUE(atmosphere_->IsRendererInitialized(nullptr));
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);

    Welkara::AtmosphericConditions* conditions = atmosphere_->GetConditions();
    FakeTimer timer;
    conditions->SetMillisecondTimer(&timer);
    Welkara::LocalTime start;
    start.SetYear(2011);
    start.SetMonth(8);
    start.SetDay(22);
    start.SetHour(12);
    start.SetMinute(0);
    start.SetSeconds(0.0);
    conditions->SetTime(start);
    const int hour = 3600 * 1000;
    conditions->EnableTimePassage(true, hour);
    auto* layer = new WelkaraTest::CountingCloudLayer();
    conditions->AddCloudLayer(layer);

    const double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -100, 0, 1};
    const double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.002, -1, 0, 0, -2.002, 0};
    atmosphere_->SetViewport(0, 0, kSize, kSize);

    // A frame every ten simulated minutes, for a day.
    const unsigned step = 10 * 60 * 1000;
    const int frames = 24 * 6;
    std::vector<unsigned> relightTimes;
    for (int frame = 1; frame <= frames; ++frame) {
        timer.now += step;
        atmosphere_->SetCameraMatrix(modelview);
        atmosphere_->SetProjectionMatrix(projection);
        const size_t drawsBefore = layer->draws.size();
        ASSERT_TRUE(atmosphere_->DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
        ASSERT_TRUE(atmosphere_->DrawObjects(true, true, true, 0.8f, false, nullptr, true, true, true, false, nullptr));
        ASSERT_EQ(layer->draws.size(), drawsBefore + 2) << "frame " << frame;
        if (layer->draws[drawsBefore].find('R') != std::string::npos) relightTimes.push_back(timer.now);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
    }
    EXPECT_EQ(layer->updates, frames);

    // The simulated clock ran one day on.
    const Welkara::LocalTime& now = conditions->GetTime();
    EXPECT_EQ(now.GetDay(), 23);
    EXPECT_EQ(now.GetHour(), 12);
    EXPECT_EQ(now.GetMinute(), 0);

    // Relit at the first frame (the time was just set), then each time more
    // than an hour has passed since the last scheduled relight.
    ASSERT_GE(relightTimes.size(), 2u);
    EXPECT_EQ(relightTimes[0], 1000 + step);
    EXPECT_GT(relightTimes[1] - 1000, static_cast<unsigned>(hour));
    EXPECT_LE(relightTimes[1] - 1000, hour + step);
    for (size_t i = 2; i < relightTimes.size(); ++i) {
        const unsigned gap = relightTimes[i] - relightTimes[i - 1];
        EXPECT_GT(gap, static_cast<unsigned>(hour));
        EXPECT_LE(gap, hour + step);
    }
    EXPECT_GE(relightTimes.size(), 20u);

    GLint after = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, framebuffer);
    conditions->SetMillisecondTimer(nullptr);
}

TEST_P(AtmosphereOnBackends, AFolderWithoutShadersIsNamedAmongTheFilesTheSkyWentWithout)
{
    // The settings and the module, but no Shaders/: the sky starts and draws
    // without its programs, so the host hears of the folder at once.
    const TestSupport::ScratchFolder folder;
    const std::string staged = HALVANE_RESOURCE_DIR "/sky/";
    const std::string module = std::string("VC14/x64/") + GetParam().fileName + Platform::ModuleSuffix();
    folder.MakeFolder("VC14/x64");
    for (const std::string& name : {std::string("Welkara.config"), module})
        std::filesystem::copy_file(staged + name, folder.Path() + name);
    ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, folder.Path().c_str(), true, nullptr),
              Welkara::Atmosphere::kOk);
    const std::vector<std::string> unusable = Welkara::GetProcessResourceLoader()->GetUnusableResources();
    EXPECT_NE(std::find(unusable.begin(), unusable.end(), "Shaders/"), unusable.end());

    // With the folder there, it is not named (the last façade's going takes
    // the list with the loader).
    atmosphere_.reset();
    atmosphere_.reset(new Welkara::Atmosphere());
    ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, staged.c_str(), true, nullptr),
              Welkara::Atmosphere::kOk);
    const std::vector<std::string> none = Welkara::GetProcessResourceLoader()->GetUnusableResources();
    EXPECT_EQ(std::find(none.begin(), none.end(), "Shaders/"), none.end());
}

INSTANTIATE_TEST_SUITE_P(Modules, AtmosphereOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
