// A façade whose renderer module is missing: initialisation reports 3 and
// leaves a stream without a usable renderer that can still be destroyed, and
// says which module file it looked for.
#include "support/AtmosphereFolder.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

TEST(AtmosphereNoBackEndTest, MissingModuleGivesThreeAndAStreamWithoutRenderer)
{
    Welkara::Configuration::Clear();
    WelkaraTest::AtmosphereFolder folder("# empty\n", false);
    Welkara::Atmosphere atmosphere;
    EXPECT_EQ(atmosphere.Initialize(0, folder.Path(), true, nullptr), Welkara::Atmosphere::kNoRendererBackEnd);
    EXPECT_EQ(atmosphere.DescribeInitializeResult(Welkara::Atmosphere::kNoRendererBackEnd),
              "The sky's renderer module \"" + std::string(folder.Path()) +
                  "VC14/x64/WelkaraOpenGL-MT-DLL.so\" is missing or cannot be loaded.");
    ASSERT_NE(atmosphere.GetDefaultStream(), nullptr);
    EXPECT_FALSE(atmosphere.IsRendererInitialized(nullptr));
    // The passes still run on a renderer that forwards nothing.
    EXPECT_TRUE(atmosphere.DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
    EXPECT_TRUE(atmosphere.DrawObjects(true, true, true, 0.8f, false, nullptr, true, true, true, false, nullptr));
}

TEST(AtmosphereNoBackEndTest, ARendererTypeWithoutAModuleIsNamed)
{
    Welkara::Configuration::Clear();
    WelkaraTest::AtmosphereFolder folder("# empty\n", false);
    Welkara::Atmosphere atmosphere;
    EXPECT_EQ(atmosphere.Initialize(4, folder.Path(), true, nullptr), Welkara::Atmosphere::kNoRendererBackEnd);
    EXPECT_EQ(atmosphere.DescribeInitializeResult(Welkara::Atmosphere::kNoRendererBackEnd),
              "The sky has no renderer for renderer type 4: it draws with 0 (OpenGL) and 5 (OpenGL 3.2 core).");
}
