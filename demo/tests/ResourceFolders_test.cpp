// Where the program finds the libraries' folders, from the folder it runs
// in: without the sky's it cannot start; without the ocean's (here and in the
// build) it starts without water and says so in one line.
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
    run.MakeFolder("Resources");
    staged.Write("Marova.config", "");
    const ResourceFolders fromBuild = ResourceFolders::Find(staged.Path());
    EXPECT_EQ(fromBuild.sky, run.Path() + "Resources/");
    EXPECT_EQ(fromBuild.ocean, staged.Path());
    EXPECT_EQ(fromBuild.MissingSkyMessage(), "");
    EXPECT_EQ(fromBuild.NoWaterNotice(), "");

    const ResourceFolders none = ResourceFolders::Find(staged.Path() + "gone/");
    EXPECT_EQ(none.ocean, "");
    EXPECT_EQ(none.MissingSkyMessage(), "") << "the program starts";
    EXPECT_EQ(none.NoWaterNotice(), "Halvane: the ocean's resource folder \"" + run.Path() +
                                        "MarovaResources/\" is missing; the scene runs without water, reflections, "
                                        "ships, buoy and helicopter.");

    run.Write("MarovaResources/Marova.config", "");
    EXPECT_EQ(ResourceFolders::Find(staged.Path()).ocean, run.Path() + "MarovaResources/");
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

} // namespace
