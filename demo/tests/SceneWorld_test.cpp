// The demo scene's world drawn headless: terrain, the objects on the water
// and the planar reflection.
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "models/CruiseShip.h"
#include "scene/SceneFlags.h"
#include "support/HeadlessScene.h"
#include "scene/ReflectionManager.h"

#include <TestSupport/PngFile.h>
#include <GL/gl.h>

#include <Marova/Environment.h>
#include <Marova/WindFetch.h>

#include <gtest/gtest.h>

namespace {

void SetWind(Environment& scene, double speed, double headingDegrees)
{
    Marova::Environment* ocean = scene.GetOceanEnvironment();
    ocean->ClearWindFetches();
    Marova::WindFetch wind;
    wind.SetWind(speed, headingDegrees * 0.0174532925 - 1.570796325);
    wind.SetFetchLength(100000);
    ocean->AddWindFetch(wind, false);
}

TEST(SceneWorld, ExploreReflection)
{
    HeadlessScene view;
    std::string error;
    ASSERT_TRUE(view.Open(480, 320, error)) << error;
    Environment& scene = view.Scene();
    CameraPose pose;
    pose.x = 64600; pose.y = 12; pose.z = -17222; pose.yaw = 90; pose.pitch = -1;
    scene.SetCamera(pose);
    g_drawOcean = false;
    view.Frame();
    view.Save("dry");
    g_drawOcean = true;
    view.Frame();
    view.Save("plain");
    g_reflectionsOn = true;
    view.Frame();
    view.Frame();
    view.Save("mirrored");
    ASSERT_NE(scene.GetReflectionTarget(), nullptr);
    std::vector<std::uint8_t> texels(1024 * 1024 * 4);
    glBindTexture(GL_TEXTURE_2D, scene.GetReflectionTarget()->GetTexture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    TestSupport::SavePng(view.RunFolder() + "../target.png", 1024, 1024, texels);
    std::printf("planar map %llu\n", (unsigned long long)scene.GetOceanEnvironment()->GetPlanarReflectionMap());
}

TEST(SceneWorld, Explore)
{
    HeadlessScene view;
    std::string error;
    ASSERT_TRUE(view.Open(480, 320, error)) << error;
    Environment& scene = view.Scene();
    SetWind(scene, 10, 180);
    scene.GetCruiseShip()->SetVisible(true);
    scene.GetContainerShip()->SetVisible(true);
    scene.GetBuoy()->SetVisible(true);
    CameraPose pose;
    pose.x = 55800; pose.y = 60; pose.z = -77000; pose.yaw = -100; pose.pitch = 2;
    scene.SetCamera(pose);
    view.Frame();
    view.Frame();
    view.Save("ships");
    const double eye[3] = {55200, 15, -79000};
    scene.GetBuoy()->AttachCamera(eye, true);
    view.Frame();
    view.Save("buoy1");
    view.Frame();
    view.Save("buoy2");
    std::printf("buoy y %f\n", scene.GetBuoy()->GetPosition()[1]);
}

} // namespace
