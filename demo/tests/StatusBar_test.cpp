// The status bar's message pane and lock indicators.
#include "app/CStatusBar.h"
#include "app/MenuPromptTracker.h"
#include "base/CommandIds.h"

#include <gtest/gtest.h>

namespace {

// Drives the status bar directly, without a window, and reads back its texts and lights.
// MenuPromptTracker gets the menu's state on each Update, whether it is open and which item is
// under the pointer, and writes to the message pane only when that state changes. The order of the
// updates therefore matters in the menu tests, while the indicators depend on nothing but the last
// modifiers given.
const std::string& Message(const CStatusBar& bar)
{
    return bar.GetPaneText(CStatusBar::kMessagePane);
}

TEST(StatusBar, MessagePaneFollowsTheMenu)
{
    CStatusBar bar;
    MenuPromptTracker menu;
    EXPECT_EQ(Message(bar), "Ready");

    menu.Update(true, 0, bar); // a menu opened, no item under the pointer
    EXPECT_EQ(Message(bar), "Ready");
    menu.Update(true, kIdSetWind, bar); // greyed, but its prompt still shows
    EXPECT_EQ(Message(bar), "Set wind speed and direction");
    menu.Update(true, kIdChangeViewpoint, bar);
    EXPECT_EQ(Message(bar), "Switch to another viewpoint");
    // The empty text replaces the previous item's prompt, which would otherwise seem to describe
    // this item.
    menu.Update(true, kIdAppExit, bar); // no prompt in the string table
    EXPECT_EQ(Message(bar), "");
    menu.Update(false, 0, bar);
    EXPECT_EQ(Message(bar), "Ready");
}

TEST(StatusBar, OtherWritersKeepThePaneUntilTheMenuIsUsed)
{
    CStatusBar bar;
    MenuPromptTracker menu;
    bar.SetPaneText(CStatusBar::kMessagePane, "Click the eye icon to enter interactive mode.");
    // No menu was open before, so these updates close nothing and must not put "Ready" over the
    // text.
    menu.Update(false, 0, bar);
    menu.Update(false, 0, bar);
    EXPECT_EQ(Message(bar), "Click the eye icon to enter interactive mode.");

    menu.Update(true, kIdSetWind, bar);
    bar.SetPaneText(CStatusBar::kMessagePane, "Visit our website");
    menu.Update(true, kIdSetWind, bar); // same item: nothing new to show
    EXPECT_EQ(Message(bar), "Visit our website");
    // Closing brings back "Ready", not the text that stood in the pane before the menu opened.
    menu.Update(false, 0, bar);
    EXPECT_EQ(Message(bar), "Ready");
}

// One row: the modifiers handed to the bar and which of the three locks should then be lit.
struct IndicatorCase {
    SDL_Keymod modifiers;
    bool caps, num, scroll;
};

class StatusBarIndicators : public ::testing::TestWithParam<IndicatorCase> {};

TEST_P(StatusBarIndicators, LitExactlyWhileTheirLocksAreOn)
{
    const IndicatorCase& c = GetParam();
    CStatusBar bar;
    // Lights all three first, so an update that only switched lights on would fail in the
    // KMOD_NONE row. The cast is needed because combining the flags with | yields an integer.
    bar.UpdateIndicators(SDL_Keymod(KMOD_CAPS | KMOD_NUM | KMOD_SCROLL)); // stale state must not linger
    bar.UpdateIndicators(c.modifiers);
    EXPECT_EQ(bar.IsIndicatorLit(1), c.caps);
    EXPECT_EQ(bar.IsIndicatorLit(2), c.num);
    EXPECT_EQ(bar.IsIndicatorLit(3), c.scroll);
    // The message pane is no indicator and stays unlit even in the row with all three locks on.
    EXPECT_FALSE(bar.IsIndicatorLit(CStatusBar::kMessagePane));
    EXPECT_EQ(bar.GetPaneText(1), "CAP");
    EXPECT_EQ(bar.GetPaneText(2), "NUM");
    EXPECT_EQ(bar.GetPaneText(3), "SCRL");
}

INSTANTIATE_TEST_SUITE_P(Locks, StatusBarIndicators,
    ::testing::Values(IndicatorCase{KMOD_NONE, false, false, false}, IndicatorCase{KMOD_CAPS, true, false, false},
        IndicatorCase{KMOD_NUM, false, true, false}, IndicatorCase{KMOD_SCROLL, false, false, true},
        // Shift, Ctrl and Alt light nothing.
        IndicatorCase{SDL_Keymod(KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_NUM), false, true, false},
        IndicatorCase{SDL_Keymod(KMOD_CAPS | KMOD_NUM | KMOD_SCROLL), true, true, true}));

TEST(StatusBar, IndicatorTextsCannotBeOverwritten)
{
    CStatusBar bar;
    bar.SetPaneText(1, "x");
    // Pane 7 is neither an indicator nor the message pane, so this write must change none of the
    // texts checked below.
    bar.SetPaneText(7, "x");
    EXPECT_EQ(bar.GetPaneText(1), "CAP");
    EXPECT_EQ(Message(bar), "Ready");
}

} // namespace
