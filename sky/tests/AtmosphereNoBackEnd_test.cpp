// A façade whose renderer module is missing: initialisation reports 3 and
// leaves a stream without a usable renderer that can still be destroyed.
#include "support/AtmosphereFolder.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Configuration.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

TEST(AtmosphereNoBackEndTest, MissingModuleGivesThreeAndAStreamWithoutRenderer)
{
    Welkara::Configuration::Clear();
    WelkaraTest::AtmosphereFolder folder("# empty\n", false);
    Welkara::Atmosphere atmosphere;
    EXPECT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Welkara::Atmosphere::kNoRendererBackEnd);
    ASSERT_NE(atmosphere.GetDefaultStream(), nullptr);
    EXPECT_FALSE(atmosphere.IsRendererInitialized(nullptr));
    // The passes still run on a renderer that forwards nothing.
    EXPECT_TRUE(atmosphere.DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
    EXPECT_TRUE(atmosphere.DrawObjects(true, true, true, 0.8f, false, nullptr, true, true, true, false, nullptr));
}
