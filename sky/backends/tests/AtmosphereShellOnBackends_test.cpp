// The atmosphere seen from space on the real OpenGL back-ends in a headless
// context: from a geocentric camera 400 km up, looking at the planet's limb,
// the shell is a thin bright blue band along the limb that fades into black
// space above it; the night side stays dark; from the ground nothing is
// drawn. The program and the drawing without it give the same picture.
#include "model/effects/AtmosphereFromSpaceShader.h"
#include "model/effects/AtmosphereShell.h"
#include "support/BackendFixture.h"
#include "support/PngDump.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace BackendTest {
namespace {

using Welkara::Vector3;

constexpr int kSize = 128;
constexpr double kOrbit = 400000.0;

struct Rgb {
    double r, g, b;
    double Brightness() const { return (r + g + b) / 3.0; }
};

class AtmosphereShellOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        MakeAtmosphere();
    }

    // A new façade in the test's context.
    void MakeAtmosphere()
    {
        atmosphere_.reset();
        Welkara::Configuration::Clear();
        atmosphere_.reset(new Welkara::Atmosphere());
        ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
                  Welkara::Atmosphere::kOk);
        shell_ = dynamic_cast<Welkara::AtmosphereShell*>(atmosphere_->GetAtmosphereFromSpace());
        ASSERT_NE(shell_, nullptr);
        ASSERT_EQ(shell_->GetSegments().size(), 20u);
    }

    void TearDown() override { atmosphere_.reset(); }

    // Clears to black and draws the shell seen from `altitude` over the
    // surface at (0, R + altitude, 0), looking along +x with the view
    // pitched down onto the limb, through a square view of the given width.
    void Draw(double altitude, const Vector3& sun, double fieldOfViewDegrees)
    {
        const double radius = shell_->GetEarthRadius();
        const double h = radius + altitude;
        const double dip = std::acos(radius / h);
        const Vector3 eye(0.0, h, 0.0);
        Welkara::Camera camera(true);
        const double fov = Welkara::DegreesToRadians(fieldOfViewDegrees);
        camera.SetPerspective(1000.0, 1e8, fov, fov, 0.0f, 1.0f, false);
        camera.LookAt(eye, eye + Vector3(std::cos(dip), -std::sin(dip), 0.0) * 1e6, Vector3(0.0, 1.0, 0.0));
        Welkara::Renderer* renderer = atmosphere_->GetDefaultStream()->GetRenderer();
        renderer->SetViewport(0, 0, kSize, kSize);
        renderer->SetProjectionMatrix(camera.GetProjection());
        const float black[4] = {0, 0, 0, 1};
        renderer->ClearScreen(black);
        renderer->ClearDepth(1.0);
        shell_->Draw(sun, Vector3(), altitude, atmosphere_->GetFrameContext(), &camera,
                     atmosphere_->GetDefaultStream());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        pixels_ = gl_.ReadPixels(0, 0, kSize, kSize);
    }

    Rgb At(int x, int y) const
    {
        const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * kSize + x) * 4];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }

    // The brightest of the rows' mean brightness, and its row.
    int BrightestRow(double* brightness) const
    {
        int best = 0;
        *brightness = -1.0;
        for (int y = 0; y < kSize; ++y) {
            double sum = 0.0;
            for (int x = 0; x < kSize; ++x) sum += At(x, y).Brightness();
            if (sum / kSize > *brightness) {
                *brightness = sum / kSize;
                best = y;
            }
        }
        return best;
    }

    double MaxBrightness() const
    {
        double most = 0.0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) most = std::max(most, At(x, y).Brightness());
        return most;
    }

    std::string Name(const std::string& what) const { return std::string("shell-") + GetParam().fileName + "-" + what; }

    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    Welkara::AtmosphereShell* shell_ = nullptr;
    std::vector<std::uint8_t> pixels_;
};

const Vector3 kSunAhead(1.0, 0.0, 0.0);

TEST_P(AtmosphereShellOnBackends, FromOrbitTheLimbIsAThinBlueBandAgainstBlackSpace)
{
    // A 30-degree view: the limb across the middle, space above it.
    Draw(kOrbit, kSunAhead, 30.0);
    DumpPng(Name("orbit-30deg"), kSize, kSize, pixels_);
    double mean = 0.0;
    const int row = BrightestRow(&mean);
    EXPECT_NEAR(row, kSize / 2, 2) << "the band lies on the limb";
    // The densest air, under a pixel high here, glows brightly.
    double limb = 0.0;
    for (int y = row - 2; y <= row + 2; ++y)
        for (int x = 0; x < kSize; ++x) limb = std::max(limb, At(x, y).Brightness());
    EXPECT_GT(limb, 0.6);
    // Above the limb the glow is blue (red and green at half the blue) and
    // fades outward; it is gone in the top rows, 15 degrees out, and below
    // the limb nothing is drawn.
    double previous = 1.0;
    for (int y = row + 2; y < row + 40; y += 6) {
        const Rgb glow = At(kSize / 2, y);
        EXPECT_NEAR(glow.r, glow.b / 2.0, 0.02) << "row " << y;
        EXPECT_NEAR(glow.g, glow.b / 2.0, 0.02) << "row " << y;
        EXPECT_LE(glow.b, previous) << "row " << y;
        previous = glow.b;
    }
    EXPECT_GT(At(kSize / 2, row + 2).b, 0.2);
    EXPECT_GT(At(kSize / 2, row + 20).b, 0.02) << "a glow some degrees wide";
    for (int x = 0; x < kSize; ++x) {
        EXPECT_LT(At(x, kSize - 2).Brightness(), 0.02) << "space at column " << x;
        EXPECT_LT(At(x, row - 4).Brightness(), 0.02) << "below the limb at column " << x;
    }
}

TEST_P(AtmosphereShellOnBackends, CloseUpTheBandIsBrightestAtTheLimbAndBlueAboveIt)
{
    // A 1-degree view: the lowest 20 km of the shell over some 20 rows.
    Draw(kOrbit, kSunAhead, 1.0);
    DumpPng(Name("orbit-1deg"), kSize, kSize, pixels_);
    int limb = -1;
    for (int y = 0; y < kSize && limb < 0; ++y)
        if (At(kSize / 2, y).Brightness() > 0.05) limb = y;
    ASSERT_NEAR(limb, kSize / 2, 2);
    EXPECT_GT(At(kSize / 2, limb + 1).Brightness(), 0.9) << "white-hot where the air is densest";
    // Higher up the density falls and the band turns blue, then fades.
    double previous = 2.0;
    for (int y = limb + 4; y < kSize; y += 8) {
        const Rgb c = At(kSize / 2, y);
        EXPECT_LE(c.Brightness(), previous + 0.01) << "row " << y;
        previous = c.Brightness();
        if (c.b < 0.95) {
            EXPECT_NEAR(c.r, c.b / 2.0, 0.02) << "row " << y;
        }
    }
    EXPECT_GT(At(kSize / 2, limb + 24).b, 2.0 * At(kSize / 2, limb + 24).r);
}

TEST_P(AtmosphereShellOnBackends, TheNightSideAndTheGroundShowNothing)
{
    Draw(kOrbit, -kSunAhead, 30.0);
    DumpPng(Name("night"), kSize, kSize, pixels_);
    EXPECT_LT(MaxBrightness(), 0.02) << "the limb ahead is on the night side";

    Draw(100.0, kSunAhead, 30.0);
    EXPECT_LT(MaxBrightness(), 0.02) << "from the ground";
}

TEST_P(AtmosphereShellOnBackends, WithoutTheProgramTheSameBandIsDrawn)
{
    // The stream's shell program is made at the first draw: none now.
    atmosphere_->SetConfigOption("disable-shaders", "yes");
    Draw(kOrbit, kSunAhead, 30.0);
    ASSERT_EQ(atmosphere_->GetDefaultStream()->GetAtmosphereFromSpaceShader(1)->GetShader(), nullptr);
    DumpPng(Name("orbit-30deg-cpu"), kSize, kSize, pixels_);
    const std::vector<std::uint8_t> computed = pixels_;
    double mean = 0.0;
    EXPECT_NEAR(BrightestRow(&mean), kSize / 2, 2);
    EXPECT_GT(mean, 0.1);

    MakeAtmosphere();
    Draw(kOrbit, kSunAhead, 30.0);
    ASSERT_NE(atmosphere_->GetDefaultStream()->GetAtmosphereFromSpaceShader(1)->GetShader(), nullptr);
    int differing = 0;
    for (size_t i = 0; i < pixels_.size(); ++i)
        if (std::abs(int(pixels_[i]) - int(computed[i])) > 8) ++differing;
    EXPECT_LT(differing, 2 * kSize) << "at most a row's worth of edge pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Modules, AtmosphereShellOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
