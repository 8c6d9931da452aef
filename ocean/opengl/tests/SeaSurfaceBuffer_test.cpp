// On a rasterizer on the host a sea that fills much of the view is shaded
// once per pixel: its grid writes what it hands its pixels into a surface
// buffer, and one pass over the view shades the sea from it. The first frame
// judges by the grid's rows on the sea, the next by the sea pixels the grid
// drew: a view full of sea goes through the buffer, to the picture and
// depths the direct drawing gives, with the scene's depth hiding the sea; a
// view where the scene hides most of the sea, or with a strip of sea, draws
// it directly.
#include "support/OceanScene.h"

#include "opengl/base/EnvironmentOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/grid/ProjectedGridOpenGL.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

class SeaSurfaceBufferTest : public testing::TestWithParam<RendererType> {
protected:
    static constexpr int kW = 200;
    static constexpr int kH = 120;

    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment(GetParam()));
        const EnvironmentGL* environmentGL = EnvironmentGL::Get(scene_.GetEnvironment());
        ASSERT_TRUE(environmentGL && environmentGL->GetCapabilities());
        if (!environmentGL->GetCapabilities()->ShadesSeaThroughSurfaceBuffer())
            GTEST_SKIP() << "the sea is shaded per fragment";
        scene_.SetWind(10.0);
        ASSERT_TRUE(scene_.CreateOcean());
        scene_.GetOcean()->UpdateSimulation(kTime, nullptr);
    }

    std::size_t ContainerCount()
    {
        auto* grid = dynamic_cast<ProjectedGridOpenGL*>(scene_.GetOcean()->GetProjectedGrid());
        ProjectedGridOpenGL::EffectContainerList containers;
        if (grid) grid->GetEffectContainers(containers);
        return containers.size();
    }

    // Clears the frame, hides the columns left of wall behind a near grey
    // wall, and draws the sea; programs counts the grid's programs made.
    void Draw(int wall, std::size_t& programs)
    {
        const std::size_t before = ContainerCount();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (wall > 0) {
            GLFunctions().glUseProgram(0);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glColor3ub(90, 90, 90);
            const float right = 2.0f * wall / kW - 1.0f;
            glBegin(GL_QUADS);
            glVertex3f(-1.0f, -1.0f, -0.9f);
            glVertex3f(right, -1.0f, -0.9f);
            glVertex3f(right, 1.0f, -0.9f);
            glVertex3f(-1.0f, 1.0f, -0.9f);
            glEnd();
        }
        scene_.GetOcean()->Draw(kTime, true, true, false, nullptr, nullptr);
        programs = ContainerCount() - before;
    }

    std::vector<float> Depths() const
    {
        std::vector<float> depths(static_cast<std::size_t>(kW) * kH);
        glReadPixels(0, 0, kW, kH, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        return depths;
    }

    // Pixels not left black by the clear.
    static int SeaPixels(const std::vector<std::uint8_t>& rgba)
    {
        int sea = 0;
        for (std::size_t pixel = 0; pixel + 3 < rgba.size(); pixel += 4)
            sea += rgba[pixel] + rgba[pixel + 1] + rgba[pixel + 2] > 0;
        return sea;
    }

    // Pixels with a channel off by more than the tolerance, and the largest difference.
    static std::pair<int, int> Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                       int tolerance)
    {
        int off = 0, largest = 0;
        for (std::size_t pixel = 0; pixel + 3 < a.size(); pixel += 4) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[pixel + c] - b[pixel + c]));
            off += worst > tolerance;
            largest = std::max(largest, worst);
        }
        return {off, largest};
    }

    static constexpr double kTime = 3.0;
    OceanScene scene_{kW, kH};
};

// Looking down on the sea from 40 m: the first frame goes through the
// buffer, and keeps to it while the sea fills the view.
TEST_P(SeaSurfaceBufferTest, ViewFullOfSeaIsShadedThroughTheBuffer)
{
    scene_.SetView(Vector3(0.0, 40.0, 0.0), Vector3(0.0, -1.0, -0.4), Vector3(0.0, 1.0, 0.0));
    std::size_t programs = 0;
    Draw(0, programs);
    EXPECT_EQ(programs, 2u) << "the programs that write and shade the surface buffer";
    const std::vector<std::uint8_t> first = scene_.Pixels();
    const int sea = SeaPixels(first);
    EXPECT_EQ(sea, kW * kH);
    for (int frame = 0; frame < 2; ++frame) {
        Draw(0, programs);
        EXPECT_EQ(programs, 0u);
        EXPECT_EQ(Compare(first, scene_.Pixels(), 0).first, 0);
    }
}

// The same view with a near wall over all but the right eighth: the first
// frame goes through the buffer, the next, having counted the few sea pixels
// left, draws directly, to the same sea, depths and wall.
TEST_P(SeaSurfaceBufferTest, SeaShadedThroughTheBufferIsTheSeaDrawnDirectly)
{
    scene_.SetView(Vector3(0.0, 40.0, 0.0), Vector3(0.0, -1.0, -0.4), Vector3(0.0, 1.0, 0.0));
    const int wall = kW * 7 / 8;
    std::size_t programs = 0;
    Draw(wall, programs);
    EXPECT_EQ(programs, 2u);
    const std::vector<std::uint8_t> buffered = scene_.Pixels();
    const std::vector<float> bufferedDepths = Depths();

    Draw(wall, programs);
    EXPECT_EQ(programs, 1u) << "the program that draws the sea directly";
    const std::vector<std::uint8_t> direct = scene_.Pixels();
    const std::vector<float> directDepths = Depths();
    const auto [off, largest] = Compare(direct, buffered, 2);
    EXPECT_LT(off, kW * kH / 500) << "largest difference " << largest;
    EXPECT_LE(largest, 8);
    float depthError = 0.0f;
    for (std::size_t i = 0; i < directDepths.size(); ++i)
        depthError = std::max(depthError, std::abs(directDepths[i] - bufferedDepths[i]));
    EXPECT_LT(depthError, 1e-6f);

    // The wall hides the sea in both, and the sea covers the rest.
    for (const std::vector<std::uint8_t>* frame : {&buffered, &direct}) {
        int wallGrey = 0, sea = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint8_t* p = &(*frame)[(static_cast<std::size_t>(y) * kW + x) * 4];
                if (x < wall - 1) wallGrey += p[0] == 90 && p[1] == 90 && p[2] == 90;
                if (x > wall + 1) sea += p[0] + p[1] + p[2] > 0;
            }
        EXPECT_EQ(wallGrey, (wall - 1) * kH);
        EXPECT_EQ(sea, (kW - wall - 2) * kH);
    }

    Draw(wall, programs);
    EXPECT_EQ(programs, 0u);
    EXPECT_EQ(Compare(direct, scene_.Pixels(), 0).first, 0);
}

// Looking out over the horizon the sea fills a strip along the bottom: the
// buffer's pass over the whole view would cost more than it saves.
TEST_P(SeaSurfaceBufferTest, StripOfSeaKeepsBeingDrawnDirectly)
{
    scene_.SetView(Vector3(0.0, 20.0, 0.0), Vector3(0.0, 0.45, -1.0), Vector3(0.0, 1.0, 0.0));
    std::size_t programs = 0;
    Draw(0, programs);
    EXPECT_EQ(programs, 1u) << "the program that draws the sea directly";
    const std::vector<std::uint8_t> first = scene_.Pixels();
    const int sea = SeaPixels(first);
    ASSERT_GT(sea, 0);
    ASSERT_LT(sea, kW * kH / 5);
    for (int frame = 0; frame < 2; ++frame) {
        Draw(0, programs);
        EXPECT_EQ(programs, 0u);
        EXPECT_EQ(Compare(first, scene_.Pixels(), 0).first, 0);
    }
}

// From 20 m, pitched down and rolled so that the horizon crosses the view
// aslant: the sea goes through the buffer, whose shading covers only the part
// of the view below the horizon, and still reaches the horizon everywhere
// along it, with nothing drawn above.
TEST_P(SeaSurfaceBufferTest, SeaReachesTheSlantedHorizon)
{
    const Vector3 forward(0.0, -0.3, -1.0), up(0.45, 1.0, 0.0);
    scene_.SetView(Vector3(0.0, 20.0, 0.0), forward, up);
    std::size_t programs = 0;
    Draw(0, programs);
    EXPECT_EQ(programs, 2u) << "the programs that write and shade the surface buffer";
    const std::vector<std::uint8_t> rgba = scene_.Pixels();

    // Each pixel's ray from the view's axes, as OceanScene::SetView makes them.
    Vector3 back = -forward;
    back.Normalize();
    Vector3 right = up.Cross(back);
    right.Normalize();
    const Vector3 trueUp = back.Cross(right);
    const double tanY = std::tan(30.0 * 3.14159265358979 / 180.0), tanX = tanY * kW / kH;
    int wrong = 0, sea = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const double nx = (x + 0.5) * 2.0 / kW - 1.0, ny = (y + 0.5) * 2.0 / kH - 1.0;
            const Vector3 ray = right * (nx * tanX) + trueUp * (ny * tanY) - back;
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
            const bool drawn = p[0] + p[1] + p[2] > 0;
            sea += drawn;
            // A pixel's height on screen either side of the horizon is left
            // to the grid's far edge.
            if (std::abs(ray.y) / ray.Length() < 1.5 * 2.0 * tanY / kH) continue;
            wrong += drawn != (ray.y < 0.0);
        }
    }
    EXPECT_GT(sea, kW * kH / 3);
    EXPECT_LT(sea, kW * kH * 9 / 10);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(RendererTypes, SeaSurfaceBufferTest, testing::Values(OPENGL_LEGACY, OPENGL_CORE_A),
                         [](const testing::TestParamInfo<RendererType>& info) {
                             return info.param == OPENGL_LEGACY ? std::string("Legacy") : std::string("Core");
                         });

} // namespace
