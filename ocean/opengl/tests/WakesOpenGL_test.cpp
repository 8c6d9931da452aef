// Wakes drawn on the sea with the real grid shaders, looking straight down on
// a calm sea under a high sun (whose glints show the wakes' slopes): a ship
// changes the water only behind its bow, in its Kelvin sector and along its
// wash; an impact's ring lies at the radius its wave has reached; a sea with
// no wave in reach is drawn by a program without the wakes, and a ring alone
// by one without the ships' wakes, to the same pictures, as are the tiles no
// wake comes near, to the same surface; the decals' depth texture holds the
// lit sea's depths.
#include "support/OceanScene.h"

#include "opengl/base/EnvironmentOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "opengl/grid/SurfaceBufferOpenGL.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Impact.h>
#include <Marova/WakeGenerator.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

constexpr double kPi = 3.14159265358979;

class WakeDrawTest : public testing::Test {
protected:
    static constexpr int kW = 240;
    static constexpr int kH = 160;

    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment());
        Configuration::Set("default-grid-resolution", "160");
        // As high as the frame: the depth pass's texture then matches the
        // frame's lower square pixel for pixel.
        Configuration::Set("depth-texture-size", "160");
        scene_.SetWind(0.0);
        ASSERT_TRUE(scene_.CreateOcean());
    }

    // Looks down from the height with the sun's glint around the sea point
    // (x, 0, 0).
    void LookDownWithGlintAt(double height, double glintX)
    {
        height_ = height;
        scene_.LookDown(0.0, 0.0, height);
        Vector3 sun(glintX / height, 1.0, 0.0);
        sun.Normalize();
        scene_.GetEnvironment()->SetDirectionalLight(sun, Vector3(1.0, 1.0, 0.95));
    }

    // The sea point (x, 0, z) under a pixel of the top-down frame.
    void SeaPoint(int px, int py, double& x, double& z) const
    {
        const double half = height_ * std::tan(30.0 * kPi / 180.0);
        x = ((px + 0.5) / kW * 2.0 - 1.0) * half * kW / kH;
        z = -((py + 0.5) / kH * 2.0 - 1.0) * half;
    }

    static bool Differs(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int pixel)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[pixel * 4 + c] - b[pixel * 4 + c]) > 4) return true;
        return false;
    }

    ProjectedGridOpenGL* Grid() { return dynamic_cast<ProjectedGridOpenGL*>(scene_.GetOcean()->GetProjectedGrid()); }

    std::size_t ContainerCount()
    {
        ProjectedGridOpenGL::EffectContainerList containers;
        Grid()->GetEffectContainers(containers);
        return containers.size();
    }

    // Draws the frame at the time; programs counts the grid's programs made
    // for it.
    std::vector<std::uint8_t> DrawCountingPrograms(double time, std::size_t& programs)
    {
        const std::size_t before = ContainerCount();
        scene_.DrawFrame(time);
        programs = ContainerCount() - before;
        return scene_.Pixels();
    }

    int DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const
    {
        int differing = 0;
        for (int pixel = 0; pixel < kW * kH; ++pixel) differing += Differs(a, b, pixel);
        return differing;
    }

    // The ring of a strike of energy 3 at the origin at t0 (the ring test's).
    void StrikeAtOrigin(Impact& impact, double t0)
    {
        impact.Trigger(Vector3(0.0, 10.0, 0.0), Vector3(0.0, -1.0, 0.0), std::sqrt(3.0 / (0.5 * 1000.0 * 1e-5)), t0);
    }

    OceanScene scene_{kW, kH};
    double height_ = 300.0;
};

TEST_F(WakeDrawTest, ShipChangesTheSeaOnlyBehindItsBowInItsKelvinSectorAndWash)
{
    LookDownWithGlintAt(300.0, -100.0);
    auto ship = std::make_unique<WakeGenerator>(scene_.GetOcean(), WakeGeneratorParameters());
    const double bowOffset = ship->GetParameters().bowOffset;
    const double speed = 10.0;
    double t = 1.0;
    Vector3 centre;
    for (int step = 0; step < 200; ++step, t += 0.1) {
        centre = Vector3(-200.0 + speed * (t - 1.0), 0.0, 0.0);
        ship->Update(centre, Vector3(1.0, 0.0, 0.0), speed, t);
        scene_.GetOcean()->UpdateSimulation(t, nullptr);
    }
    scene_.DrawFrame(t);
    const std::vector<std::uint8_t> withShip = scene_.Pixels();
    scene_.SavePicture("ship");
    ship.reset();
    scene_.GetOcean()->UpdateSimulation(t, nullptr);
    scene_.DrawFrame(t);
    const std::vector<std::uint8_t> without = scene_.Pixels();
    scene_.SavePicture("no-ship");

    const double bow = centre.x + bowOffset;
    const double kelvinSlope = std::tan(19.47 * kPi / 180.0);
    const double washHalfWidth = 18.0;
    const double margin = 4.0; // about two pixels
    int outside = 0, kelvinArms = 0, wash = 0, washPixels = 0;
    for (int py = 0; py < kH; ++py) {
        for (int px = 0; px < kW; ++px) {
            double x, z;
            SeaPoint(px, py, x, z);
            const bool differs = Differs(withShip, without, py * kW + px);
            const bool inSector = x < bow + margin && std::fabs(z) < kelvinSlope * (bow - x) + washHalfWidth + margin;
            if (differs && !inSector) ++outside;
            if (differs && std::fabs(z) > washHalfWidth + margin && x < bow) ++kelvinArms;
            if (std::fabs(z) < 8.0 && x < centre.x - 10.0 && x > centre.x - 140.0) {
                ++washPixels;
                if (differs) ++wash;
            }
        }
    }
    EXPECT_EQ(outside, 0) << "changed pixels ahead of the bow or outside the Kelvin sector";
    EXPECT_GT(kelvinArms, 50) << "the Kelvin wedge beyond the wash shows";
    EXPECT_GT(wash, washPixels * 9 / 10) << "the wash covers the track behind the propeller";
}

TEST_F(WakeDrawTest, ImpactRingLiesAtTheRadiusItsWaveHasReached)
{
    LookDownWithGlintAt(100.0, 0.0);
    // A strike of energy 3: ring speed 3 tan(0.3398) m/s, wavelength
    // 2 pi 3^2 cos^2(0.6796) / g.
    Impact impact(scene_.GetOcean(), 1.0, 1000.0, false, 1.0);
    const double speed = std::sqrt(3.0 / (0.5 * 1000.0 * 1e-5));
    ASSERT_NEAR(impact.ComputeEnergy(speed), 3.0, 1e-9);
    const double t0 = 1.0;
    impact.Trigger(Vector3(0.0, 10.0, 0.0), Vector3(0.0, -1.0, 0.0), speed, t0);
    const double elapsed = 30.0;
    const double radius = 3.0 * std::tan(0.339815604975) * elapsed;
    const double wavelength = 2.0 * kPi * 9.0 * std::pow(std::cos(0.67963120995), 2.0) / 9.81;

    scene_.GetOcean()->UpdateSimulation(t0 + elapsed, nullptr);
    scene_.DrawFrame(t0 + elapsed);
    const std::vector<std::uint8_t> withRing = scene_.Pixels();
    scene_.SavePicture("ring");
    scene_.GetOcean()->UpdateSimulation(t0 + 1000.0, nullptr); // the wave has died away
    scene_.DrawFrame(t0 + elapsed);
    const std::vector<std::uint8_t> without = scene_.Pixels();

    std::vector<double> radii;
    for (int py = 0; py < kH; ++py) {
        for (int px = 0; px < kW; ++px) {
            if (!Differs(withRing, without, py * kW + px)) continue;
            double x, z;
            SeaPoint(px, py, x, z);
            radii.push_back(std::hypot(x, z));
        }
    }
    ASSERT_GT(radii.size(), 100u);
    std::sort(radii.begin(), radii.end());
    const double pixel = 2.0 * 100.0 * std::tan(30.0 * kPi / 180.0) / kH;
    EXPECT_NEAR(radii[radii.size() / 2], radius, 0.25 * wavelength + pixel);
    // Over a calm sea, with cells far finer than its texels, the grid lays
    // it on every second vertex, two pixels apart: the ring's edges lie
    // within two of those cells.
    const double cell = 2.0 * pixel;
    EXPECT_GT(radii.front(), radius - 0.5 * wavelength - 2.0 * cell);
    EXPECT_LT(radii.back(), radius + 0.5 * wavelength + 2.0 * cell);
}

TEST_F(WakeDrawTest, SeaWithoutWavesInReachDrawsAsWithAWaveOutOfView)
{
    LookDownWithGlintAt(100.0, 0.0);
    ASSERT_NE(Grid(), nullptr);
    const double t0 = 1.0;
    scene_.GetOcean()->UpdateSimulation(t0, nullptr);
    std::size_t programs = 0;
    const std::vector<std::uint8_t> none = DrawCountingPrograms(t0, programs);

    // A ring 400 m off, well outside the 170 m wide view yet within the
    // wakes' reach: the full program runs the wakes' terms, which add nothing.
    Impact impact(scene_.GetOcean(), 1.0, 1000.0, false, 1.0);
    impact.Trigger(Vector3(400.0, 10.0, 0.0), Vector3(0.0, -1.0, 0.0), 30.0, t0);
    scene_.GetOcean()->UpdateSimulation(t0 + 10.0, nullptr);
    const std::vector<std::uint8_t> waveOutOfView = DrawCountingPrograms(t0, programs);
    // On a rasterizer on the host the sea without waves had programs of its
    // own; the wave brings those with the wakes: the pair that writes and
    // shades the sea's surface buffer, as the sea fills the view.
    EXPECT_EQ(programs, 2u);
    ASSERT_EQ(none.size(), waveOutOfView.size());
    EXPECT_EQ(DifferingPixels(none, waveOutOfView), 0);
}

// A ring alone is drawn by programs without the Kelvin wakes and propeller
// washes; a ship out of view brings them, and the picture stays the same.
TEST_F(WakeDrawTest, RingDrawsAsWithAShipOutOfView)
{
    LookDownWithGlintAt(100.0, 0.0);
    ASSERT_NE(Grid(), nullptr);
    Impact impact(scene_.GetOcean(), 1.0, 1000.0, false, 1.0);
    const double t0 = 1.0;
    StrikeAtOrigin(impact, t0);
    const double t = t0 + 30.0;
    scene_.GetOcean()->UpdateSimulation(t, nullptr);
    std::size_t programs = 0;
    const std::vector<std::uint8_t> ring = DrawCountingPrograms(t, programs);

    // A ship 400 m off, well outside the 170 m wide view, heading away.
    WakeGenerator ship(scene_.GetOcean(), WakeGeneratorParameters());
    for (int step = 0; step < 20; ++step)
        ship.Update(Vector3(400.0 + step, 0.0, 0.0), Vector3(1.0, 0.0, 0.0), 10.0, t - 2.0 + 0.1 * step);
    scene_.GetOcean()->UpdateSimulation(t, nullptr);
    const std::vector<std::uint8_t> withShip = DrawCountingPrograms(t, programs);
    EXPECT_EQ(programs, 3u) << "the surface buffer's pair with the ships' wakes, and the program without the wakes "
                               "that writes the same targets for the tiles no wake comes near";
    EXPECT_EQ(DifferingPixels(ring, withShip), 0);
}

// On a rasterizer on the host the tiles of the grid no wake comes near are
// drawn by the program without the wakes, the rest by the full one: every
// target of the surface buffer holds what the full program alone writes,
// the wash target's texels outside the wakes included. A ship crosses the
// left half of the view from 300 m.
TEST_F(WakeDrawTest, CalmTilesWithoutTheWakesWriteTheSurfaceAsTheFullProgram)
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(scene_.GetEnvironment());
    const GLCapabilities* caps = environmentGL->GetCapabilities();
    if (!caps->LaysGridStrips() || !caps->ShadesSeaThroughSurfaceBuffer())
        GTEST_SKIP() << "the grid lays no strip of its own or shades the sea per fragment";
    Configuration::Set("wake-propeller-backwash", "yes");
    LookDownWithGlintAt(300.0, -100.0);
    ProjectedGridOpenGL* grid = Grid();
    ASSERT_NE(grid, nullptr);
    WakeGenerator ship(scene_.GetOcean(), WakeGeneratorParameters());
    double t = 1.0;
    for (int step = 0; step < 150; ++step, t += 0.1) {
        ship.Update(Vector3(-250.0 + 10.0 * (t - 1.0), 0.0, 20.0), Vector3(1.0, 0.0, 0.0), 10.0, t);
        scene_.GetOcean()->UpdateSimulation(t, nullptr);
    }
    Camera* camera = scene_.GetEnvironment()->GetDefaultCamera();
    auto targets = [&](bool calmWithoutWakes) {
        grid->SetCalmTilesWithoutWakes(calmWithoutWakes);
        scene_.DrawFrame(t);
        std::vector<std::vector<float>> texels;
        for (int target = 0; target < SurfaceBufferGL::kTargetCount; ++target) {
            texels.emplace_back(static_cast<std::size_t>(kW) * kH * 4, -1.0f);
            glBindTexture(GL_TEXTURE_2D, grid->GetSurfaceTarget(nullptr, camera, target));
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.back().data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    };
    const auto split = targets(true);
    const GridTiles tiles = grid->GetStripTiles();
    scene_.SavePicture("calm-tiles-split");
    const auto single = targets(false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const auto calm = std::count(tiles.calm.begin(), tiles.calm.end(), 1);
    EXPECT_GT(calm, 0);
    EXPECT_LT(calm, std::count(tiles.underLand.begin(), tiles.underLand.end(), 0)) << "the wake stirs some tiles";
    // Value for value (a wave's height of -0 where the wakes add +0 is the
    // same height).
    for (int target = 0; target < SurfaceBufferGL::kTargetCount; ++target) {
        int differing = 0;
        for (std::size_t i = 0; i < split[target].size(); ++i)
            differing += split[target][i] != single[target][i];
        EXPECT_EQ(differing, 0) << "target " << target;
    }
    // The sea fills the view, and the wash target holds the wash and the
    // hull's foam along the ship's track and nothing beside it.
    int sea = 0, washed = 0, clear = 0;
    for (std::size_t texel = 0; texel < static_cast<std::size_t>(kW) * kH; ++texel) {
        const float* wash = &single[4][texel * 4];
        sea += single[0][texel * 4 + 3] > 0.0f;
        washed += wash[2] > 0.0f || wash[3] > 0.0f;
        clear += wash[0] == 1.0f && wash[1] == 0.0f && wash[2] == 0.0f && wash[3] == 0.0f;
    }
    EXPECT_EQ(sea, kW * kH);
    EXPECT_GT(washed, 200);
    EXPECT_GT(clear, kW * kH / 2);
}

// The decals' depth texture is drawn by a program of its own, with the
// position alone: the wakes' heights reach it where they reach the lit sea.
TEST_F(WakeDrawTest, DepthTextureTakesTheRingsHeightsAsTheLitSea)
{
    LookDownWithGlintAt(100.0, 0.0);
    ProjectedGridOpenGL* grid = Grid();
    ASSERT_NE(grid, nullptr);
    Camera* camera = scene_.GetEnvironment()->GetDefaultCamera();
    Impact impact(scene_.GetOcean(), 1.0, 1000.0, false, 1.0);
    const double t0 = 1.0;
    StrikeAtOrigin(impact, t0);

    constexpr int kSide = kH;
    // The lit sea's depth and the depth texture, both over a square viewport.
    auto drawDepths = [&](double time, std::vector<float>& lit, std::vector<float>& texture) {
        scene_.GetOcean()->UpdateSimulation(time, nullptr);
        glViewport(0, 0, kSide, kSide);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        grid->Draw(t0 + 30.0, true, true, true, nullptr, camera);
        lit.assign(kSide * kSide, -1.0f);
        glReadPixels(0, 0, kSide, kSide, GL_DEPTH_COMPONENT, GL_FLOAT, lit.data());
        texture.assign(kSide * kSide, -1.0f);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(grid->GetDepthTexture(nullptr, camera)));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, texture.data());
    };
    std::vector<float> lit, texture, calmLit, calmTexture;
    drawDepths(t0 + 30.0, lit, texture);
    drawDepths(t0 + 1000.0, calmLit, calmTexture); // the wave has died away

    // The texture's lattice is coarser than the sea's: the ring's change
    // of depth there follows the lit sea's without matching it pixel for
    // pixel.
    int sea = 0, ringDepths = 0;
    double both = 0.0, inTexture = 0.0, lit2 = 0.0;
    for (int i = 0; i < kSide * kSide; ++i) {
        if (lit[i] >= 1.0f) continue;
        ++sea;
        const double a = texture[i] - calmTexture[i];
        const double b = lit[i] - calmLit[i];
        if (std::fabs(a) > 1e-6) ++ringDepths;
        both += a * b;
        inTexture += a * a;
        lit2 += b * b;
    }
    EXPECT_EQ(sea, kSide * kSide) << "the sea fills the view";
    EXPECT_GT(ringDepths, 100) << "the ring's heights reach the depth texture";
    EXPECT_GT(both, 0.7 * std::sqrt(inTexture * lit2)) << "the ring's depths lie where the lit sea's do";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
