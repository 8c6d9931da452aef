// Rain, sleet and snow drawn by the stream's precipitation manager on the
// real OpenGL back-ends, headless, over black, far from the world's origin:
// each picture must match the one kept in data/, which was drawn with a draw
// call per particle, but for rounding. A quad missing, added or moved by a
// pixel shows as a patch of pixels off by far more than that.
#include "clouds/precipitation/PrecipitationShaders.h"
#include "support/BackendModule.h"
#include "support/PngDump.h"

#include <TestSupport/PngFile.h>

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/PrecipitationManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace BackendTest {
namespace {

constexpr int kSize = 192;

// Time moves only when Draw adds to it, so the particles' fall does not depend on how fast the
// machine renders.
class SteppedTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 100000;
};

// The kind alone picks the kept picture, so the drawing with the program and the fixed-function
// one are held to the same image.
struct Fall {
    const char* kind;  // its picture kept in data/ is "<kind>.png"
    int type;
    double rate;
    bool program;      // else fixed-function drawing
};

class ParticleQuadsOnBackends : public ::testing::TestWithParam<std::tuple<ModuleKind, Fall>> {
protected:
    void SetUp() override
    {
        const ModuleKind& module = std::get<0>(GetParam());
        // An empty string means the context is ready. On a skip atmosphere_ stays null, which
        // TearDown has to allow for.
        const std::string unavailable = StartHeadlessFrame(gl_, module, kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        // Configuration is static and outlives a test case: it is cleared before this case sets
        // its options, so that disable-shaders from a fixed-function case does not carry over.
        Welkara::Configuration::Clear();
        atmosphere_.reset(new Welkara::Atmosphere());
        ASSERT_EQ(atmosphere_->Initialize(module.rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
                  Welkara::Atmosphere::kOk);
        // Few enough particles that each quad shows, drawn large, the streaks
        // opaque; sleet also meets its cap.
        atmosphere_->SetConfigOption("rain-max-particles", "4000");
        atmosphere_->SetConfigOption("rain-constant-alpha", "1");
        atmosphere_->SetConfigOption("rain-minimum-pixels", "30");
        atmosphere_->SetConfigOption("snowflake-size-multiplier", "50");
        atmosphere_->SetConfigOption("sleet-max-particles", "20000");
        atmosphere_->SetConfigOption("sleet-max-rendered-particles", "120");
        atmosphere_->SetConfigOption("snow-max-particles", "3000");
        if (!std::get<1>(GetParam()).program) atmosphere_->SetConfigOption("disable-shaders", "yes");
        atmosphere_->GetConditions()->SetMillisecondTimer(&timer_);
    }

    void TearDown() override
    {
        // The conditions hold a pointer to timer_, a member destroyed before atmosphere_, so the
        // pointer is taken back and the atmosphere destroyed here, while both the timer and the GL
        // context still exist.
        if (atmosphere_) atmosphere_->GetConditions()->SetMillisecondTimer(nullptr);
        atmosphere_.reset();
    }

    // Three frames of the fall seen from 300 km east of the origin, looking
    // north; the last one's RGBA bytes, bottom row first.
    std::vector<std::uint8_t> Draw(const Fall& fall)
    {
        Welkara::ThreadCameraStreamData* stream = atmosphere_->GetDefaultStream();
        Welkara::Camera* camera = stream->GetCamera();
        // At 300000 neighbouring floats are 1/32 apart, about 3 cm, so particle positions carried
        // as absolute floats would jump about visibly here, though not near the origin.
        const Welkara::Vector3 eye(300000.0, 2.0, -200000.0);
        const double fov = Welkara::DegreesToRadians(60.0);
        camera->SetPerspective(1.0, 100000.0, fov, fov, 0.0f, 1.0f, false);
        camera->LookAt(eye, eye + Welkara::Vector3(0, 0, -100), Welkara::Vector3(0, 1, 0));
        Welkara::Renderer* renderer = stream->GetRenderer();
        renderer->SetViewport(0, 0, kSize, kSize);
        // Seeded before the intensity is set and anything is drawn, so the random numbers repeat
        // from run to run. Another seed would need new kept pictures.
        atmosphere_->GetRandomNumberGenerator()->Seed(1234);
        Welkara::PrecipitationManager* precipitation = stream->GetPrecipitationManager();
        precipitation->SetIntensity(fall.type, fall.rate);
        const float black[4] = {0, 0, 0, 1};
        // The timer reads 100016, 100032 and 100048 in the three frames. Each frame clears the
        // last, so only the third is read back.
        for (int frame = 0; frame < 3; ++frame) {
            renderer->ClearScreen(black);
            timer_.now += 16;
            precipitation->Draw(Welkara::Color(0.9f, 0.85f, 0.8f, 1.0f));
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Both ways of drawing are compared with the same picture, so a silent fall back to fixed
        // function would pass unnoticed without this check.
        EXPECT_EQ(stream->GetPrecipitationShaders()->GetParticleShader() != nullptr, fall.program);
        std::vector<std::uint8_t> rgba = gl_.ReadPixels(0, 0, kSize, kSize);
        // Alpha is made opaque for the dumped picture; the comparison looks at red, green and blue
        // only.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        DumpPng(PictureName(), kSize, kSize, rgba);
        return rgba;
    }

    // "<kind>[-fixed-function]-<module>".
    std::string PictureName() const
    {
        // Fixed-function rain on renderer type 0 gives "rain-fixed-function-OpenGL", so no case
        // overwrites another's dump.
        const Fall& fall = std::get<1>(GetParam());
        return std::string(fall.kind) + (fall.program ? "" : "-fixed-function") +
               (std::get<0>(GetParam()).rendererType == 0 ? "-OpenGL" : "-OpenGL32");
    }

    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    SteppedTimer timer_;
};

TEST_P(ParticleQuadsOnBackends, DrawTheKeptPicture)
{
    const Fall& fall = std::get<1>(GetParam());
    const std::vector<std::uint8_t> drawn = Draw(fall);

    int width = 0, height = 0;
    std::vector<std::uint8_t> kept;
    const std::string path = std::string(HALVANE_SOURCE_DIR "/sky/backends/tests/data/") + fall.kind + ".png";
    ASSERT_TRUE(TestSupport::LoadPng(path, &width, &height, &kept)) << path;
    // The loop below indexes the kept bytes by the drawn picture's size, so a smaller file would
    // be read past its end.
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);

    int lit = 0, off = 0, worst = 0;
    for (std::size_t i = 0; i < drawn.size(); i += 4) {
        // The largest difference among the three channels: (230, 217, 204) against (228, 217, 200)
        // gives 4 and counts as off, while 3 still passes as rounding.
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(drawn[i + c] - kept[i + c]));
        lit += kept[i] + kept[i + 1] + kept[i + 2] > 0;
        off += d > 3;
        worst = std::max(worst, d);
    }
    // 36864 / 50 is 737, so at least 738 pixels must be lit. Otherwise a black kept picture would
    // match a frame in which nothing was drawn.
    EXPECT_GT(lit, kSize * kSize / 50) << "the kept picture shows the particles";
    EXPECT_LE(off, 4) << "pixels off by more than rounding (worst by " << worst << " levels)";
}

// Crossed with the two modules these make ten cases. A new kind also needs its picture in data/.
const Fall kFalls[] = {
    {"rain", Welkara::PrecipitationType::Rain, 30.0, true},
    {"rain", Welkara::PrecipitationType::Rain, 30.0, false},
    {"sleet", Welkara::PrecipitationType::Sleet, 30.0, true},
    {"snow", Welkara::PrecipitationType::DrySnow, 3.0, true},
    {"snow", Welkara::PrecipitationType::DrySnow, 3.0, false},
};

// GoogleTest takes only letters, digits and underscores here and needs each name to be unique,
// hence "OpenGL32_snow_FixedFunction" rather than the hyphens of PictureName.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<ModuleKind, Fall>>& info)
{
    const Fall& fall = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).rendererType == 0 ? "OpenGL_" : "OpenGL32_") + fall.kind +
           (fall.program ? "" : "_FixedFunction");
}

INSTANTIATE_TEST_SUITE_P(Modules, ParticleQuadsOnBackends,
                         ::testing::Combine(::testing::Values(kCompatibilityModule, kCoreModule),
                                            ::testing::ValuesIn(kFalls)),
                         CaseName);

} // namespace
} // namespace BackendTest
