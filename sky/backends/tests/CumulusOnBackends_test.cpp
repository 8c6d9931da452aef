// Cumulus decks drawn by the sky façade on the real OpenGL back-ends, headless:
// what a person would see of them at noon, read back from the frame.
#include "support/BackendFixture.h"
#include "support/FramePng.h"

#include <TestSupport/ScratchFolder.h>

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Configuration.h>
#include <Welkara/LocalTime.h>
#include <Welkara/MathFunctions.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/CloudLayerTcsUserData.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/MetaballRenderingParameters.h>
#include "cumulus/CumulusCloud.h"
#include "cumulus/Voxel.h"
#include <cstdio>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

class SteppedTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 100000;
};

// One frame's colours, x to the right, y upward, in [0, 1].
struct Frame {
    int width = 0, height = 0;
    std::vector<float> rgb;

    static Frame Read(const Platform::GLContextEGL& gl)
    {
        Frame frame;
        frame.width = gl.Width();
        frame.height = gl.Height();
        const std::vector<std::uint8_t> rgba = gl.ReadPixels(0, 0, frame.width, frame.height);
        frame.rgb.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
        for (std::size_t i = 0; i < frame.rgb.size() / 3; ++i)
            for (int c = 0; c < 3; ++c) frame.rgb[3 * i + c] = rgba[4 * i + c] / 255.0f;
        return frame;
    }
    const float* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    float Grey(int x, int y) const { return (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / 3.0f; }
};

class CumulusOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    static constexpr int kSize = 512;

    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        Welkara::Configuration::Clear();
        atmosphere_.reset(new Welkara::Atmosphere());
        ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
                  Welkara::Atmosphere::kOk);
        Welkara::AtmosphericConditions* conditions = atmosphere_->GetConditions();
        conditions->SetMillisecondTimer(&timer_);
        Welkara::LocalTime noon;
        noon.SetYear(2011);
        noon.SetMonth(8);
        noon.SetDay(22);
        noon.SetHour(12);
        noon.SetMinute(0);
        noon.SetSeconds(0.0);
        conditions->SetTime(noon);
        atmosphere_->SetViewport(0, 0, kSize, kSize);
    }

    void TearDown() override
    {
        if (atmosphere_) atmosphere_->GetConditions()->SetMillisecondTimer(nullptr);
        atmosphere_.reset();
    }

    // A deck of the type over an 8 km square, its base 1500 m up.
    Welkara::CloudLayer* AddDeck(int type, double density)
    {
        Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(type, atmosphere_.get());
        if (!deck) return nullptr;
        deck->SetBaseLength(8000.0);
        deck->SetBaseWidth(8000.0);
        deck->SetThickness(20.0);
        deck->SetDensity(density);
        deck->SetBaseAltitude(1500.0, true, nullptr);
        atmosphere_->GetConditions()->AddCloudLayer(deck);
        atmosphere_->GetRandomNumberGenerator()->Seed(7);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.get(), nullptr));
        return deck;
    }

    // Draws the sky and the objects pass from the eye toward the target.
    Frame Draw(const Vector3& eye, const Vector3& target, double fieldOfViewDegrees)
    {
        Welkara::Camera camera(true);
        const double fov = Welkara::DegreesToRadians(fieldOfViewDegrees);
        camera.SetPerspective(10.0, 100000.0, fov, fov, 0.0f, 1.0f, false);
        camera.LookAt(eye, target, Vector3(0, 1, 0));
        double modelview[16], projection[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                modelview[c * 4 + r] = camera.GetModelview().elem[r][c];
                projection[c * 4 + r] = camera.GetProjection().elem[r][c];
            }
        timer_.now += 16;
        atmosphere_->SetCameraMatrix(modelview);
        atmosphere_->SetProjectionMatrix(projection);
        EXPECT_TRUE(atmosphere_->DrawSky(true, false, 0, false, true, true, nullptr, 0, 0, nullptr));
        EXPECT_TRUE(atmosphere_->DrawObjects(true, false, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return Frame::Read(gl_);
    }

    // Into the test's scratch folder, for a person to look at.
    void Save(const std::string& name)
    {
        if (!pictures_) pictures_.reset(new TestSupport::ScratchFolder());
        const std::string path = pictures_->Path() + name + ".png";
        EXPECT_TRUE(SaveFramePng(gl_, path)) << path;
    }

    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    SteppedTimer timer_;
    std::unique_ptr<TestSupport::ScratchFolder> pictures_;
    Welkara::CloudLayer* deck_ = nullptr;
};

TEST_P(CumulusOnBackends, ACongestusDeckAtNoon)
{
    deck_ = AddDeck(Welkara::CloudType::CumulusCongestus, 0.4);
    ASSERT_NE(deck_, nullptr);
    Draw(Vector3(0, 2, 4000), Vector3(0, 1500, 0), 70.0);
    Save("congestus-ground");
    Draw(Vector3(0, 2000, 6500), Vector3(0, 2000, 0), 50.0);
    Save("congestus-side");
    {
        auto* data = atmosphere_->GetDefaultStream()->GetCloudLayerUserData(deck_);
        printf("clouds %zu\n", data->clouds.size());
        int shown = 0;
        for (auto* c : data->clouds) {
            auto* cc = static_cast<Welkara::CumulusCloud*>(c);
            if (shown++ > 2) break;
            double w, d, h; cc->GetSize(&w, &d, &h);
            printf("cloud %g %g %g n %d %d %d visible %zu pos %g %g %g\n", w, d, h, cc->GetCountX(), cc->GetCountY(), cc->GetCountZ(), cc->GetVisibleVoxels().size(), cc->worldPosition.x, cc->worldPosition.y, cc->worldPosition.z);
            int i = 0;
            for (auto* v : cc->GetVisibleVoxels()) {
                if (i++ % 50) continue;
                Welkara::Color col; v->GetColor(&col); float p[3]; v->GetPosition(p);
                const auto& lit = v->GetLitColor();
                printf("  y %g lit %g %g %g %g col %g %g %g %g tau %g\n", p[1], lit.r, lit.g, lit.b, lit.a, col.r, col.g, col.b, col.a, v->opticalDepth);
            }
        }
        Welkara::Color amb = atmosphere_->GetDefaultStream()->GetMetaballRenderingParameters()->GetLightColor();
        printf("ambient %g %g %g\n", amb.r, amb.g, amb.b);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, CumulusOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule), ModuleName);

} // namespace
} // namespace BackendTest
