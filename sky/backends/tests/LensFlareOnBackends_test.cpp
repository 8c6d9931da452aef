// The sun's lens flare through the façade's passes on the real OpenGL
// back-ends in a headless context, read back against the same frame without
// the flare: with the sun in view its ghosts lie on the line through the sun
// and the view centre, on both sides of the centre; an occluder drawn before
// it over the sun (in colour or in depth), or a sun outside the view, leaves
// no ghost at all, and a thin veil over the sun dims them as much as it
// covers it.
#include "model/effects/SunLensFlare.h"
#include "support/BackendFixture.h"
#include "support/FacadeCamera.h"
#include "support/PngDump.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/LocalTime.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace BackendTest {
namespace {

using Welkara::Vector3;

constexpr int kSize = 128;

class LensFlareOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    }

    void TearDown() override { atmosphere_.reset(); }

    // A façade at the library's default place at 18:00, when the sun stands
    // 21 degrees up in the west.
    void MakeAtmosphere(const std::string& resources = HALVANE_RESOURCE_DIR "/sky")
    {
        atmosphere_.reset();
        Welkara::Configuration::Clear();
        atmosphere_.reset(new Welkara::Atmosphere());
        ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, resources.c_str(), true, nullptr),
                  Welkara::Atmosphere::kOk);
        atmosphere_->EnableLensFlare(true);
        Welkara::LocalTime evening = atmosphere_->GetConditions()->GetTime();
        evening.SetHour(18);
        atmosphere_->GetConditions()->SetTime(evening);
        flare_ = dynamic_cast<Welkara::SunLensFlare*>(atmosphere_->GetDefaultStream()->GetLensFlare());
        ASSERT_NE(flare_, nullptr);
        // One frame for the ephemeris, then the sun's direction is known.
        LookAlong(Vector3(0, 0, -1));
        Frame(nullptr);
        sun_ = atmosphere_->GetDefaultStream()->GetSky()->GetEphemeris()->sunHorizon;
        sun_.Normalize();
        ASSERT_NEAR(std::asin(sun_.y), Welkara::DegreesToRadians(21.0), 0.01);
    }

    // The camera at the origin looking along the direction, 30 degrees wide,
    // handed to the façade as the host hands it (column-major).
    void LookAlong(const Vector3& direction)
    {
        Welkara::Camera camera(true);
        const double fov = Welkara::DegreesToRadians(30.0);
        camera.SetPerspective(2.0, 100000.0, fov, fov, 0.0f, 1.0f, false);
        camera.LookAt(Vector3(), direction, Vector3(0, 1, 0));
        SetFacadeCamera(*atmosphere_, camera);
        atmosphere_->SetViewport(0, 0, kSize, kSize);
    }

    // A view with the sun up and to the left of its centre.
    Vector3 BesideTheSun() const
    {
        const Vector3 right = Vector3(0, 1, 0).Cross(sun_ * -1.0);
        Vector3 view = sun_ + right * -0.15 + Vector3(0, -0.1, 0);
        view.Normalize();
        return view;
    }

    // What the host draws over the sun before the objects pass: a patch of
    // grey at a depth (1 leaves the depth buffer as the sky left it), and
    // how much of what lay under it it covers, in alpha, as a cloud
    // composited over the frame leaves it.
    struct Occluder {
        const char* name;
        float grey;
        double depth;
        float coverage = 1.0f;
    };

    // One frame as the demo draws it: the sky pass, the host's scene (here
    // only the occluder, when given), the objects pass. Without the sky box
    // the sun shines on black, where the ghosts show plainly.
    std::vector<std::uint8_t> Frame(const Occluder* occluder)
    {
        const float black[4] = {0, 0, 0, 1};
        atmosphere_->GetDefaultStream()->GetRenderer()->ClearScreen(black);
        EXPECT_TRUE(atmosphere_->DrawSky(skyBox_, false, 0.0, true, true, true, nullptr, 0.0, 0.0, nullptr));
        if (occluder) {
            const int x = static_cast<int>((flare_->GetScreenPosition().x + 1.0) * kSize / 2.0);
            const int y = static_cast<int>((flare_->GetScreenPosition().y + 1.0) * kSize / 2.0);
            glEnable(GL_SCISSOR_TEST);
            glScissor(x - 10, y - 10, 20, 20);
            glClearColor(occluder->grey, occluder->grey, occluder->grey, occluder->coverage);
            glClearDepth(occluder->depth);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        EXPECT_TRUE(
            atmosphere_->DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return gl_.ReadPixels(0, 0, kSize, kSize);
    }

    // The flare's light: this frame minus the same frame without the flare,
    // as brightness; the query counts from the second frame on.
    std::vector<double> FlareLight(const Occluder* occluder, const std::string& picture)
    {
        atmosphere_->EnableLensFlare(false);
        Frame(occluder);
        const std::vector<std::uint8_t> without = Frame(occluder);
        atmosphere_->EnableLensFlare(true);
        Frame(occluder);
        const std::vector<std::uint8_t> with = Frame(occluder);
        DumpPng(std::string("flare-") + GetParam().fileName + "-" + picture, kSize, kSize, with);
        std::vector<double> light(kSize * kSize);
        for (size_t i = 0; i < light.size(); ++i) {
            double sum = 0.0;
            for (int c = 0; c < 3; ++c) sum += with[4 * i + c] - double(without[4 * i + c]);
            light[i] = sum / (3.0 * 255.0);
        }
        return light;
    }

    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    Welkara::SunLensFlare* flare_ = nullptr;
    Vector3 sun_;
    bool skyBox_ = false;
};

// Pixel coordinates of a point on the flare line (1 at the sun, 0 at the centre).
void OnLine(const Vector3& sun, double position, double* x, double* y)
{
    *x = (position * sun.x + 1.0) * kSize / 2.0;
    *y = (position * sun.y + 1.0) * kSize / 2.0;
}

// Every bit of flare light lies within the widest ghost's radius (in pixels)
// of the line through the sun's screen position and the centre, there is
// light beyond the centre, and the ghosts at the given positions along the
// line are lit.
void ExpectAlongTheLine(const std::vector<double>& light, const Vector3& sun, double widest,
                        std::initializer_list<double> ghosts)
{
    const double length = std::hypot(sun.x, sun.y) * kSize / 2.0;
    int beyondCentre = 0, offLine = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (light[y * kSize + x] < 0.02) continue;
            const double px = x + 0.5 - kSize / 2.0, py = y + 0.5 - kSize / 2.0;
            const double across = (px * sun.y - py * sun.x) * kSize / 2.0 / length;
            const double along = (px * sun.x + py * sun.y) * kSize / 2.0 / length;
            if (std::fabs(across) > widest) ++offLine;
            if (along < -4.0) ++beyondCentre;
        }
    EXPECT_EQ(offLine, 0) << "pixels of flare light away from the line";
    EXPECT_GT(beyondCentre, 50);
    for (double position : ghosts) {
        double x = 0, y = 0;
        OnLine(sun, position, &x, &y);
        EXPECT_GT(light[static_cast<int>(y) * kSize + static_cast<int>(x)], 0.02) << "ghost at " << position;
    }
}

TEST_P(LensFlareOnBackends, GhostsLieOnTheLineThroughTheSunAndTheViewCentre)
{
    MakeAtmosphere();
    LookAlong(BesideTheSun());
    const std::vector<double> light = FlareLight(nullptr, "in-view");
    EXPECT_LT(flare_->GetOcclusion(), 0.5) << "the sun is in view and clear";
    const Vector3 sun = flare_->GetScreenPosition();
    ASSERT_GT(std::hypot(sun.x, sun.y), 0.4);
    // Hexagons halfway to the centre and as far beyond it as the sun is
    // before it; the widest, of size 1, is 0.2 of the view's half width.
    ExpectAlongTheLine(light, sun, 0.2 * kSize / 2.0 + 2.0, {0.5, -0.25, -1.0});

    // Over the bright evening sky the flare still adds light along the line.
    skyBox_ = true;
    const std::vector<double> overSky = FlareLight(nullptr, "over-sky");
    double x = 0, y = 0;
    OnLine(sun, -1.0, &x, &y);
    EXPECT_GT(overSky[static_cast<int>(y) * kSize + static_cast<int>(x)], 0.002);
}

TEST_P(LensFlareOnBackends, AnOccluderOverTheSunOrASunOutOfViewLeavesNoGhost)
{
    MakeAtmosphere();
    LookAlong(BesideTheSun());
    // A dark cloud (no depth) shows in the pixel at the sun; a pale hull in
    // front of the sky takes the query's samples.
    const Occluder occluders[] = {{"dark-without-depth", 0.05f, 1.0}, {"pale-with-depth", 0.95f, 0.5}};
    for (const Occluder& occluder : occluders) {
        const std::vector<double> hidden = FlareLight(&occluder, occluder.name);
        EXPECT_EQ(flare_->GetOcclusion(), 1.0f) << occluder.name;
        EXPECT_LT(*std::max_element(hidden.begin(), hidden.end()), 0.01) << occluder.name;
    }

    LookAlong(sun_ * -1.0);
    const std::vector<double> behind = FlareLight(nullptr, "behind");
    EXPECT_EQ(flare_->GetOcclusion(), 1.0f);
    EXPECT_LT(*std::max_element(behind.begin(), behind.end()), 0.01);
}

TEST_P(LensFlareOnBackends, AThinVeilOverTheSunDimsTheGhostsAsMuchAsItCovers)
{
    MakeAtmosphere();
    LookAlong(BesideTheSun());
    const std::vector<double> clear = FlareLight(nullptr, "unveiled");
    // Half a dark cloud over the sun's white disc: grey 0.1 over white at
    // half coverage. Judged by its colour alone, it hid the flare.
    const Occluder veil = {"thin-veil", 0.5f * 0.1f + 0.5f, 1.0, 0.5f};
    const std::vector<double> veiled = FlareLight(&veil, veil.name);
    EXPECT_NEAR(flare_->GetOcclusion(), 0.5f, 0.01f);
    double clearLight = 0.0, veiledLight = 0.0;
    for (std::size_t i = 0; i < clear.size(); ++i) {
        clearLight += clear[i];
        veiledLight += veiled[i];
    }
    ASSERT_GT(clearLight, 0.0);
    EXPECT_NEAR(veiledLight / clearLight, 0.5, 0.1);
}

TEST_P(LensFlareOnBackends, RoundFlaresLoadTheirImagesAndDrawAlongTheLine)
{
    MakeAtmosphere();
    LookAlong(BesideTheSun());
    atmosphere_->EnableLensFlare(false);
    // A flare of the six round images, whose names the flare gives with
    // backslashes.
    atmosphere_->SetConfigOption("use-hex-flares", "no");
    Welkara::ThreadCameraStreamData* stream = atmosphere_->GetDefaultStream();
    Welkara::SunLensFlare round(atmosphere_->GetFrameContext(), stream->GetSky()->GetEphemeris(), nullptr, stream);
    for (int slot = 0; slot < Welkara::SunLensFlare::kTextureSlots; ++slot)
        EXPECT_NE(round.GetTexture(slot), nullptr) << "slot " << slot;
    ASSERT_EQ(round.GetElements().size(), 16u);

    const std::vector<std::uint8_t> without = Frame(nullptr);
    std::vector<std::uint8_t> with;
    for (int frame = 0; frame < 2; ++frame) {
        const float black[4] = {0, 0, 0, 1};
        stream->GetRenderer()->ClearScreen(black);
        EXPECT_TRUE(atmosphere_->DrawSky(false, false, 0.0, true, true, true, nullptr, 0.0, 0.0, nullptr));
        Welkara::Camera* camera = stream->GetCamera();
        Welkara::BillboardMatrixSource source(camera);
        round.UpdateVisibility(false, 1.0f, 0, camera, &source);
        round.Draw(1.0f, stream);
        with = gl_.ReadPixels(0, 0, kSize, kSize);
    }
    DumpPng(std::string("flare-") + GetParam().fileName + "-round", kSize, kSize, with);
    EXPECT_LT(round.GetOcclusion(), 0.5);
    std::vector<double> light(kSize * kSize);
    for (size_t i = 0; i < light.size(); ++i) {
        double sum = 0.0;
        for (int c = 0; c < 3; ++c) sum += with[4 * i + c] - double(without[4 * i + c]);
        light[i] = sum / (3.0 * 255.0);
    }
    // The halo ring of size 2 is the widest.
    ExpectAlongTheLine(light, round.GetScreenPosition(), 0.4 * kSize / 2.0 + 2.0, {0.0, -0.6});
}

TEST_P(LensFlareOnBackends, WithoutItsOcclusionImageTheFlareIsStillHiddenByAnOccluderInDepth)
{
    // The sky's resources, but for lensflare/black.tga: without it the
    // occlusion stayed 0 and the flare shone through terrain and clouds.
    namespace fs = std::filesystem;
    const fs::path shipped(HALVANE_RESOURCE_DIR "/sky"), folder(TestSupport::ScratchFolder("resources").Path());
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "lensflare") fs::create_directory_symlink(entry.path(), folder / entry.path().filename());
    fs::create_directories(folder / "lensflare");
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "lensflare"))
        if (entry.path().filename() != "black.tga")
            fs::create_symlink(entry.path(), folder / "lensflare" / entry.path().filename());

    TestSupport::MessageCapture messages;
    MakeAtmosphere(folder.string());
    EXPECT_NE(flare_->GetBlackTexture(), nullptr);
    int told = 0;
    for (const std::string& text : messages.debug) told += text.find("lensflare/black.tga") != std::string::npos;
    EXPECT_LE(told, 1) << "said once a process";

    LookAlong(BesideTheSun());
    FlareLight(nullptr, "without-black-clear");
    EXPECT_LT(flare_->GetOcclusion(), 0.5) << "the sun is in view and clear";
    const Occluder pale = {"without-black-pale-with-depth", 0.95f, 0.5};
    const std::vector<double> hidden = FlareLight(&pale, pale.name);
    EXPECT_EQ(flare_->GetOcclusion(), 1.0f);
    EXPECT_LT(*std::max_element(hidden.begin(), hidden.end()), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Modules, LensFlareOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
