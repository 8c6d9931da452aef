// Where the program finds the libraries' folders, from the folder it runs
// in: without the sky's it cannot start; the ocean's come from the build
// when the run folder lacks them, and without either the program starts
// without water; either way it says so in one line.
#include "app/ResourceFolders.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class ResourceFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chdir(run.Path().c_str()), 0); }

    TestSupport::ScratchFolder run{"run"};
    TestSupport::ScratchFolder staged{"staged"};
};

TEST_F(ResourceFoldersTest, TheOceansFolderIsTheRunFoldersElseTheBuildsElseNoneAndNoWater)
{
    run.Write("Resources/Welkara.config", "");
    staged.Write("Marova.config", "");
    const ResourceFolders fromBuild = ResourceFolders::Find(staged.Path());
    EXPECT_EQ(fromBuild.sky, run.Path() + "Resources/");
    EXPECT_EQ(fromBuild.ocean, staged.Path());
    EXPECT_EQ(fromBuild.MissingSkyMessage(), "");
    EXPECT_EQ(fromBuild.OceanNotice(), "Halvane: the ocean's resource folder \"" + run.Path() +
                                           "MarovaResources/\" is missing or holds no readable marova.config; the "
                                           "ocean's files come from the build's \"" + staged.Path() + "\".");

    const ResourceFolders none = ResourceFolders::Find(staged.Path() + "gone/");
    EXPECT_EQ(none.ocean, "");
    EXPECT_EQ(none.MissingSkyMessage(), "") << "the program starts";
    EXPECT_EQ(none.OceanNotice(), "Halvane: the ocean's resource folder \"" + run.Path() +
                                        "MarovaResources/\" is missing; the scene runs without water, reflections, "
                                        "ships, buoy and helicopter.");

    // A folder without its settings file is the build's too.
    run.Write("MarovaResources/water.tga", "");
    EXPECT_EQ(ResourceFolders::Find(staged.Path()).ocean, staged.Path());

    run.Write("MarovaResources/Marova.config", "");
    const ResourceFolders own = ResourceFolders::Find(staged.Path());
    EXPECT_EQ(own.ocean, run.Path() + "MarovaResources/");
    EXPECT_EQ(own.OceanNotice(), "");
}

TEST_F(ResourceFoldersTest, WithoutTheSkysFolderTheProgramCannotStart)
{
    run.Write("MarovaResources/Marova.config", "");
    const ResourceFolders folders = ResourceFolders::Find(staged.Path());
    EXPECT_EQ(folders.sky, "");
    EXPECT_EQ(folders.MissingSkyMessage(),
        "The sky's resource folder \"" + run.Path() + "Resources\" is missing. Run Halvane from the folder that "
        "holds it.");
}

TEST_F(ResourceFoldersTest, ASkyFolderWithoutItsSettingsCannotStartAndTheProgramsOwnFolderIsNamed)
{
    // Started from a source tree, whose "resources" folder holds the sky's
    // files in a folder of its own: the folder is found, its settings not.
    run.Write("resources/sky/Welkara.config", "");
    ResourceFolders folders = ResourceFolders::Find(staged.Path());
    EXPECT_EQ(folders.sky, run.Path() + "resources/");
    const std::string settings = "The sky's settings file \"" + run.Path() +
                                 "resources/Welkara.config\" is missing or cannot be read; Halvane cannot start "
                                 "without it.";
    EXPECT_EQ(folders.MissingSkyMessage(), settings + " Run Halvane from the folder that holds it.");

    // The program's own folder holds them.
    staged.Write("Resources/Welkara.config", "");
    folders.program = staged.Path();
    EXPECT_EQ(folders.MissingSkyMessage(),
        settings + " Halvane's own folder \"" + staged.Path() + "\" holds its resources: start it from there.");
    folders.sky.clear();
    EXPECT_EQ(folders.MissingSkyMessage(), "The sky's resource folder \"" + run.Path() + "Resources\" is missing. "
        "Halvane's own folder \"" + staged.Path() + "\" holds its resources: start it from there.");

    run.Write("resources/Welkara.config", "");
    EXPECT_EQ(ResourceFolders::Find(staged.Path()).MissingSkyMessage(), "");
}

} // namespace
