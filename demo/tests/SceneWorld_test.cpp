// The demo scene's world drawn headless as the program draws it: the
// terrain's reflection on calm water, and the objects on the water. Each test
// saves its pictures beside its run folder.
#include "base/DemoClock.h"
#include "base/SceneFlags.h"
#include "gl/DemoGL.h"
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "scene/ReflectionManager.h"
#include "support/HeadlessScene.h"

#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/Vector3.h>
#include <Marova/WindFetch.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

void SetWind(Environment& scene, double speed)
{
    Marova::Environment* ocean = scene.GetOceanEnvironment();
    ocean->ClearWindFetches();
    Marova::WindFetch wind;
    wind.SetWind(speed, 0.0);
    wind.SetFetchLength(100000);
    ocean->AddWindFetch(wind, false);
}

struct Mean {
    double r = 0, g = 0, b = 0;
};

// Mean colour of the rows [y0, y1) from the bottom, all columns.
Mean MeanOf(const std::vector<std::uint8_t>& pixels, int width, int y0, int y1)
{
    Mean mean;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < width; ++x, ++count) {
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            mean.r += p[0];
            mean.g += p[1];
            mean.b += p[2];
        }
    mean.r /= count;
    mean.g /= count;
    mean.b /= count;
    return mean;
}

// Screen position (pixels from the bottom left) of a world point under the
// matrices the last frame left current.
void Project(double x, double y, double z, double& sx, double& sy)
{
    GLdouble modelview[16], projection[16], depth;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(x, y, z, modelview, projection, viewport, &sx, &sy, &depth);
}

TEST(SceneWorld, TerrainReflectionShowsOnCalmWaterAndThePassLeavesTheHostStateAlone)
{
    HeadlessScene view;
    std::string error;
    ASSERT_TRUE(view.Open(320, 240, error)) << error;
    Environment& scene = view.Scene();
    // 12 m over the calm sound, looking east at its far shore 1.5 km away
    // and the hills behind it.
    CameraPose pose;
    pose.x = 64600;
    pose.y = 12;
    pose.z = -17222;
    pose.yaw = 90;
    pose.pitch = -1;
    scene.SetCamera(pose);
    g_reflectionsOn = false;
    view.Frame();
    const std::vector<std::uint8_t> plain = view.Frame();
    view.Save("calm-water");
    g_reflectionsOn = true;
    view.Frame();
    const std::vector<std::uint8_t> mirrored = view.Frame();
    view.Save("calm-water-reflecting");

    // Find the shoreline: the lowest row of the land (greener than blue)
    // above the water at mid-height.
    int shore = -1;
    for (int y = 84; y < 240 && shore < 0; ++y) {
        const Mean row = MeanOf(plain, 320, y, y + 1);
        if (row.g > row.b)
            shore = y;
    }
    ASSERT_GT(shore, 100) << "no land above the water";
    // Just below it the water shows the mirrored green hills.
    const Mean without = MeanOf(plain, 320, shore - 20, shore - 2);
    const Mean with = MeanOf(mirrored, 320, shore - 20, shore - 2);
    EXPECT_GT(without.b - without.g, 10.0) << without.r << " " << without.g << " " << without.b;
    EXPECT_GT((with.g - with.b) - (without.g - without.b), 10.0)
        << "with " << with.r << " " << with.g << " " << with.b << ", without " << without.r << " " << without.g
        << " " << without.b;
    ASSERT_NE(scene.GetOceanEnvironment()->GetPlanarReflectionMap(), 0u);
    EXPECT_EQ(scene.GetOceanEnvironment()->GetPlanarReflectionMap(), scene.GetReflectionTarget()->GetTexture());

    // The pass alone gives back what it found.
    GLint framebuffer = 0, viewport[4], texture = 0, depth = 0;
    GLdouble modelview[16], after[16];
    glBindTexture(GL_TEXTURE_2D, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    GLint stackDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
    const GLboolean fog = glIsEnabled(GL_FOG), depthTest = glIsEnabled(GL_DEPTH_TEST);
    scene.RenderReflections();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(framebuffer, static_cast<GLint>(view.Framebuffer()));
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    EXPECT_EQ(texture, 0);
    EXPECT_EQ(depth, stackDepth);
    EXPECT_TRUE(std::equal(modelview, modelview + 16, after));
    EXPECT_EQ(glIsEnabled(GL_FOG), fog);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depthTest);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SceneWorld, ShipSitsOnTheWaterAndTheBuoyRidesTheWaves)
{
    HeadlessScene view;
    std::string error;
    ASSERT_TRUE(view.Open(320, 240, error)) << error;
    Environment& scene = view.Scene();

    // The container ship on calm water, seen from 400 m off its side: drawn
    // against the same frame without it, it changes the picture above its
    // waterline and (hidden by the water) hardly at all below it.
    SetWind(scene, 0.0);
    ContainerShip& ship = *scene.GetContainerShip();
    const double offset[3] = {0, 20, 400};
    ship.AttachCameraRelative(offset);
    view.Frame();
    const std::vector<std::uint8_t> empty = view.Frame();
    ship.SetVisible(true);
    const std::vector<std::uint8_t> shown = view.Frame();
    view.Save("container-ship");
    double sx = 0, waterline = 0, top = 0;
    Project(54000, 0, -78000, sx, waterline);
    Project(54000, 30, -78000, sx, top);
    int above = 0, below = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 320 + x) * 4;
            const int change = std::abs(shown[i] - empty[i]) + std::abs(shown[i + 1] - empty[i + 1]) +
                               std::abs(shown[i + 2] - empty[i + 2]);
            if (change < 60)
                continue;
            if (y >= waterline - 1 && y <= top)
                ++above;
            else if (y < waterline - 3)
                ++below;
        }
    EXPECT_GT(above, 2000) << "waterline at row " << waterline;
    EXPECT_LT(below, above / 50) << "waterline at row " << waterline;

    // The buoy in a fresh breeze: each draw puts it 2 m below the sea's
    // height at its place (read before the frame: the models are drawn
    // before the frame's wave step), so it rises and falls with the waves.
    ship.DetachCamera();
    ship.SetVisible(false);
    SetWind(scene, 12.0);
    Buoy& buoy = *scene.GetBuoy();
    buoy.SetVisible(true);
    const double eye[3] = {55200, 15, -79000};
    buoy.AttachCamera(eye, true);
    view.Frame();
    // The waves follow the scene's wall clock: frames at least 0.5 s apart,
    // for up to six seconds (about a wave period in this breeze), give them
    // time to move the buoy however fast or slow the machine draws.
    double last = DemoClock();
    double lowest = 1e9, highest = -1e9;
    for (int frame = 0; frame < 12 && !(frame >= 4 && highest - lowest > 0.05); ++frame) {
        while (DemoClock() - last < 0.5) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        last = DemoClock();
        float height = 0.0f;
        Marova::Vector3 normal;
        const double* p = buoy.GetPosition();
        ASSERT_TRUE(scene.GetOcean()->GetHeight(Marova::Vector3(p[0], p[1] + 100, p[2]), Marova::Vector3(0, -1, 0),
            height, normal, true, true, true, true, nullptr, true, nullptr));
        view.Frame();
        EXPECT_NEAR(buoy.GetPosition()[1], height - 2.0, 1e-4) << frame;
        lowest = std::min(lowest, buoy.GetPosition()[1]);
        highest = std::max(highest, buoy.GetPosition()[1]);
    }
    view.Save("buoy");
    EXPECT_GT(highest - lowest, 0.05);
}

} // namespace
