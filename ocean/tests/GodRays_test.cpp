// God-ray parameters, refraction and the ray lattice under the surface.
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>

#include "godrays/GodRays.h"
#include "grid/ProjectedGrid.h"
#include "support/ViewMatrices.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Marova;

namespace {

class TestGodRays : public GodRays {
public:
    using GodRays::GodRays;
    std::uint64_t GetShader(Stream*, Camera*) override { return 0; }
    bool CreateBuffers(const GodRaysParameters& parameters) override
    {
        built = parameters;
        return true;
    }
    bool DrawRays(const GodRaysParameters& parameters, Stream*, Camera*) override
    {
        drawn = parameters;
        ++draws;
        return true;
    }
    void ReleaseBuffers() override {}
    GodRaysParameters built, drawn;
    int draws = 0;
};

} // namespace

TEST(GodRaysRefract, SnellAndTotalInternalReflection)
{
    const Vector3 up(0, 0, 1);
    // Straight down passes straight.
    Vector3 r = GodRays::Refract(up, Vector3(0, 0, -1), 0.75);
    EXPECT_NEAR(r.z, -1.0, 1e-12);
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    // 45 degrees from air into water: sin of the new angle is 0.75 sin 45.
    const double s = std::sqrt(0.5);
    r = GodRays::Refract(up, Vector3(s, 0, -s), 0.75);
    EXPECT_NEAR(r.x, 0.75 * s, 1e-12);
    EXPECT_NEAR(r.Length(), 1.0, 1e-12);
    // Leaving water at a grazing angle reflects totally.
    r = GodRays::Refract(Vector3(0, 0, -1), Vector3(0.9, 0, std::sqrt(1 - 0.81)), 1.333);
    EXPECT_EQ(r.SquaredLength(), 0.0);
}

class GodRaysFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(environment->Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
        Configuration::Set("fft-force-cpu", "yes");
        environment->SetDirectionalLight(Vector3(0.3, 0.0, 1.0), Vector3(1, 0.9, 0.8));
        ocean = Ocean::Create(environment, PHILLIPS, false, false, 0);
        ASSERT_NE(ocean, nullptr);
        camera = environment->GetDefaultCamera();
    }
    void TearDown() override
    {
        delete ocean;
        delete environment;
    }
    void Look(const Vector3& eye)
    {
        const Matrix4 view = MarovaTest::LookAlong(eye, Vector3(1, 0, 0.2), Vector3(0, 0, 1));
        const Matrix4 projection = MarovaTest::Perspective(1.0, 1.0, 1.0, 1000.0);
        camera->SetCameraMatrix(&view.elem[0][0]);
        camera->SetProjectionMatrix(&projection.elem[0][0]);
    }

    ResourceLoader loader{HALVANE_RESOURCE_DIR "/ocean/"};
    Environment* environment = new Environment;
    Ocean* ocean = nullptr;
    Camera* camera = nullptr;
};

TEST_F(GodRaysFixture, DefaultParameters)
{
    TestGodRays rays(environment);
    ASSERT_TRUE(rays.Initialize());
    EXPECT_EQ(rays.built.meshDimension, 50);
    EXPECT_FLOAT_EQ(rays.built.effectDepth, 30.0f);
    EXPECT_NEAR(rays.built.extinction[0], 0.4, 1e-7);
    EXPECT_NEAR(rays.built.extinction[1], 0.008, 1e-9);
    EXPECT_NEAR(rays.built.extinction[2], 0.005, 1e-9);
    EXPECT_DOUBLE_EQ(rays.built.adjustmentFactor, 0.8);
    EXPECT_EQ(rays.built.visibility, 1.0f);
    EXPECT_EQ(rays.built.spacing, 0.0);
    EXPECT_EQ(rays.built.basis.elem[0][0], 0.0);
}

// A lattice that no memory holds (65536 asked for 137 GB and aborted on
// bad_alloc) or none at all is refused with one line, and the default built;
// the largest that fits is kept.
TEST_F(GodRaysFixture, MeshDimensionsBeyondMemoryFallBackToTheDefault)
{
    for (const auto& [value, built] :
         {std::pair{"65536", 50}, {"2147483647", 50}, {"0", 50}, {"-50", 50}, {"1024", 1024}}) {
        SCOPED_TRACE(value);
        TestSupport::MessageCapture messages;
        Configuration::Set("god-rays-mesh-dimension", value);
        TestGodRays rays(environment);
        ASSERT_TRUE(rays.Initialize());
        EXPECT_EQ(rays.built.meshDimension, built);
        const std::string refusal = std::string("MAROVA: god-rays-mesh-dimension must be from 1 to 1024 (got ") + value
                                    + "); using 50.\n";
        EXPECT_EQ(messages.DebugHas(refusal), built == 50) << messages.DebugText();
        // Drawing reads the dimension the lattice was built with, silently.
        messages.debug.clear();
        Look(Vector3(0, 0, -10));
        ASSERT_TRUE(rays.Draw(ocean->GetProjectedGrid(), nullptr, camera));
        EXPECT_EQ(rays.drawn.meshDimension, built);
        EXPECT_TRUE(messages.debug.empty()) << messages.DebugText();
    }
}

TEST_F(GodRaysFixture, AboveTheWaterNothingIsDrawn)
{
    TestGodRays rays(environment);
    Look(Vector3(0, 0, 20));
    EXPECT_FALSE(rays.Draw(ocean->GetProjectedGrid(), nullptr, camera));
    EXPECT_EQ(rays.draws, 0);
}

TEST_F(GodRaysFixture, UnderWaterTheLatticeFollowsTheRefractedSun)
{
    TestGodRays rays(environment);
    Look(Vector3(5, 7, -10));
    ASSERT_TRUE(rays.Draw(ocean->GetProjectedGrid(), nullptr, camera));
    const GodRaysParameters& p = rays.drawn;
    EXPECT_NEAR(p.viewer.z, -10.0, 1e-9);
    EXPECT_NEAR(p.sunColor.y, 0.9, 1e-9);
    // The origin lies on the surface, up-sun of the viewer along the
    // refracted ray (which leans less than the sun).
    EXPECT_NEAR(p.origin.z, 0.0, 1e-9);
    EXPECT_NEAR(p.origin.y, 7.0, 1e-9);
    const Vector3 sun(0.3, 0.0, 1.0);
    const double sunLean = sun.x / sun.z;
    EXPECT_GT(p.origin.x, 5.0);
    EXPECT_LT(p.origin.x - 5.0, 10.0 * sunLean);
    // Spacing: (1 / P00) * 2 * depth / 50 * 0.8.
    EXPECT_NEAR(p.spacing, (1.0 / camera->GetProjectionMatrix().elem[0][0]) * 20.0 / 50.0 * 0.8, 1e-9);
    // The view direction points where the camera looks.
    EXPECT_GT(p.viewDirection.x, 0.9);
    EXPECT_EQ(p.visibility, ocean->GetProjectedGrid()->GetVisibility());
}
