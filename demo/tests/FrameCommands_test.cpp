// Command routing of the frame: which menu items are live and where commands go.
#include "app/CHalvaneApp.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "support/FakeOpener.h"
#include "app/MenuResource.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

std::set<int> MenuCommands(bool enabled, CMainFrame& frame)
{
    std::set<int> commands;
    for (const MenuPopup& popup : MainMenu())
        for (const MenuItem& item : popup.items)
            if (frame.OnCmdMsg(item.command, CommandAction::kQuery) == enabled)
                commands.insert(item.command);
    return commands;
}

TEST(FrameCommands, MenuItemsWithoutAHandlerAreExactlyTheGreyedOnes)
{
    CHalvaneApp app;
    CMainFrame frame;
    frame.SetApplicationCommands(&app.Commands());
    EXPECT_EQ(MenuCommands(true, frame), (std::set<int>{kIdAppExit, kIdAppAbout, kIdVisitWebSite}));
    EXPECT_EQ(MenuCommands(false, frame), (std::set<int>{kIdChangeViewpoint, kIdSetWind, kIdSetTime, kIdSetLocation,
                                              kIdEditCumulus, kIdEditStratus, kIdEditCirrus}));
    // Commands the overlay buttons post but the menu lacks have no handler either.
    EXPECT_FALSE(frame.OnCmdMsg(kIdPauseDemo, CommandAction::kQuery));
    EXPECT_FALSE(frame.OnCmdMsg(kIdResumeDemo, CommandAction::kQuery));
    EXPECT_FALSE(frame.OnCmdMsg(kIdResumeDemo, CommandAction::kExecute));
}

TEST(FrameCommands, ApplicationCommandsNeedTheApplication)
{
    CMainFrame frame;
    EXPECT_FALSE(frame.OnCmdMsg(kIdAppAbout, CommandAction::kQuery));
    EXPECT_FALSE(frame.OnCmdMsg(kIdAppExit, CommandAction::kQuery));
    EXPECT_TRUE(frame.OnCmdMsg(kIdVisitWebSite, CommandAction::kQuery));
}

TEST(FrameCommands, WebSiteCommandOpensTheConfiguredAddress)
{
    TestSupport::ScratchFolder folder;
    FakeOpener opener(folder.Path());
    setenv("HALVANE_WEB_SITE", "https://example.test/halvane", 1);
    CMainFrame frame;
    EXPECT_TRUE(frame.OnCmdMsg(kIdVisitWebSite, CommandAction::kExecute));
    ASSERT_TRUE(opener.WaitForRun());
    EXPECT_EQ(opener.Arguments(), std::vector<std::string>{"https://example.test/halvane"});
    unsetenv("HALVANE_WEB_SITE");
}

TEST(FrameCommands, CommandMapRunsOnlyItsOwnHandlers)
{
    CommandMap map;
    int runs = 0;
    map.Add(7, [&] { ++runs; });
    EXPECT_TRUE(RouteToMap(map, 7, CommandAction::kQuery));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(RouteToMap(map, 7, CommandAction::kExecute));
    EXPECT_FALSE(RouteToMap(map, 8, CommandAction::kExecute));
    EXPECT_EQ(runs, 1);
}

struct LabelCase {
    const char* text;
    const char* label;
};

class MenuLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MenuLabels, MnemonicMarkersAreDropped)
{
    EXPECT_EQ(MenuLabel(GetParam().text), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Texts, MenuLabels,
    ::testing::Values(LabelCase{"&File", "File"}, LabelCase{"E&xit", "Exit"},
        LabelCase{"&About Vornis Halvane...", "About Vornis Halvane..."}, LabelCase{"Salt && Pepper", "Salt & Pepper"},
        LabelCase{"Trailing&", "Trailing"}, LabelCase{"Clouds", "Clouds"}));

} // namespace
