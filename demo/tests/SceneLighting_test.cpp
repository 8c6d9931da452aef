// The scene's light, handed to OpenGL and to the ocean: a lightning flash
// overdrives OpenGL's light for its frames, while the ocean gets light it
// takes without complaint (colours in 0..1). Decks are the sky's test decks.
#include "base/SceneFlags.h"
#include "gl/DemoGL.h"
#include "support/HeadlessScene.h"
#include "support/RecordingDeck.h"

#include <Marova/Environment.h>
#include <Marova/Vector3.h>
#include <HalvanePlatform/DebugOutput.h>

#include <gtest/gtest.h>

#include <string>

TEST(SceneLighting, AFlashOverdrivesOpenGLsLightAndGivesTheOceanFullWhiteQuietly)
{
    RecordingDecks decks;
    HeadlessScene view;
    std::string error;
    ASSERT_TRUE(view.Open(320, 180, error)) << error;
    Marova::Environment& ocean = *view.Scene().GetOceanEnvironment();

    std::string logged;
    const Platform::TextHook previous =
        Platform::SetDebugOutputHook([&](const std::string& text) { logged += text; });
    g_lightningFlashFrames = 10;
    view.Scene().UpdateLighting();
    Platform::SetDebugOutputHook(previous);

    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse[0], 2.0f);
    const Marova::Vector3& light = ocean.GetLightColor();
    EXPECT_EQ(light.x, 1.0);
    EXPECT_EQ(light.y, 1.0);
    EXPECT_EQ(light.z, 1.0);
    EXPECT_EQ(ocean.GetAmbientLight().x, 1.0);
    EXPECT_EQ(g_lightningFlashFrames, 9);
    EXPECT_EQ(logged, "");
}
