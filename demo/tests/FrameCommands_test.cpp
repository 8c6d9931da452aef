// Command routing of the frame: which menu items are live and where commands go.
#include "app/CHalvaneApp.h"
#include "app/CMainFrame.h"
#include "app/MenuResource.h"
#include "app/SettingsCommands.h"
#include "base/CommandIds.h"
#include "base/SceneControls.h"
#include "support/FakeOpener.h"
#include "ui/CCumulusDialog.h"
#include "ui/CDatePicker.h"
#include "ui/CirrusDialog.h"
#include "ui/LocationDialog.h"
#include "ui/StratusDialog.h"
#include "ui/WindDialog.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Asks the frame about each item of MainMenu() and keeps the ids whose answer equals `enabled`, so
// true collects the handled commands and false the ones nobody handles. kQuery is used so that
// asking does not run the command. The set makes menu order and repeated ids irrelevant to the
// comparison.
std::set<int> MenuCommands(bool enabled, CMainFrame& frame)
{
    std::set<int> commands;
    for (const MenuPopup& popup : MainMenu())
        for (const MenuItem& item : popup.items)
            if (frame.OnCmdMsg(item.command, CommandAction::kQuery) == enabled)
                commands.insert(item.command);
    return commands;
}

TEST(FrameCommands, EveryMenuItemAndOverlayCommandHasAHandler)
{
    CHalvaneApp app;
    CMainFrame frame;
    // About and Exit are answered by the application's map, so it has to be attached before the
    // queries. app is declared before frame and is therefore destroyed after it, which keeps the
    // map alive as long as the frame that was given its address.
    frame.SetApplicationCommands(&app.Commands());
    // The comparison is exact in both directions: a new menu item with a handler fails here until
    // it is listed, and a listed one that loses its handler goes missing from the set.
    EXPECT_EQ(MenuCommands(true, frame), (std::set<int>{kIdAppExit, kIdAppAbout, kIdVisitWebSite, kIdChangeViewpoint,
                                             kIdSetWind, kIdSetTime, kIdSetLocation, kIdEditCumulus, kIdEditStratus,
                                             kIdEditCirrus}));
    // An item that is neither listed above nor handled would pass the first check; this one
    // catches it.
    EXPECT_TRUE(MenuCommands(false, frame).empty());
    // The overlay buttons' pause and resume have no menu item but a handler.
    EXPECT_TRUE(frame.OnCmdMsg(kIdPauseDemo, CommandAction::kQuery));
    EXPECT_TRUE(frame.OnCmdMsg(kIdResumeDemo, CommandAction::kQuery));
    // Without a scene they do nothing.
    EXPECT_TRUE(frame.OnCmdMsg(kIdResumeDemo, CommandAction::kExecute));
    // True means that a handler was found, not that anything changed, so a caller cannot tell from
    // the result whether a scene was there.
    EXPECT_TRUE(frame.OnCmdMsg(kIdSetWind, CommandAction::kExecute));
}

TEST(FrameCommands, ApplicationCommandsNeedTheApplication)
{
    // SetApplicationCommands is left out here. The two application ids then find no handler, while
    // the web site command still does because it does not depend on the application's map.
    CMainFrame frame;
    EXPECT_FALSE(frame.OnCmdMsg(kIdAppAbout, CommandAction::kQuery));
    EXPECT_FALSE(frame.OnCmdMsg(kIdAppExit, CommandAction::kQuery));
    EXPECT_TRUE(frame.OnCmdMsg(kIdVisitWebSite, CommandAction::kQuery));
}

TEST(FrameCommands, WebSiteCommandOpensTheConfiguredAddress)
{
    TestSupport::ScratchFolder folder;
    FakeOpener opener(folder.Path());
    // The last argument 1 replaces a value the environment may already hold, so the result does
    // not depend on the machine. It has to be set before the command runs.
    setenv("HALVANE_WEB_SITE", "https://example.test/halvane", 1);
    CMainFrame frame;
    EXPECT_TRUE(frame.OnCmdMsg(kIdVisitWebSite, CommandAction::kExecute));
    // The opener may run later than OnCmdMsg returns, so its arguments are read after this wait.
    // ASSERT stops the test here, since without a run there are no arguments to compare.
    ASSERT_TRUE(opener.WaitForRun());
    // Comparing the whole vector also proves that the address arrives as one argument with nothing
    // before or after it.
    EXPECT_EQ(opener.Arguments(), std::vector<std::string>{"https://example.test/halvane"});
    unsetenv("HALVANE_WEB_SITE");
}

TEST(FrameCommands, CommandMapRunsOnlyItsOwnHandlers)
{
    CommandMap map;
    int runs = 0;
    // The handler counts its runs by reference. A query for 7 reports true and leaves the count at
    // 0, executing 7 raises it to 1, and executing the unknown 8 reports false without touching
    // it.
    map.Add(7, [&] { ++runs; });
    EXPECT_TRUE(RouteToMap(map, 7, CommandAction::kQuery));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(RouteToMap(map, 7, CommandAction::kExecute));
    EXPECT_FALSE(RouteToMap(map, 8, CommandAction::kExecute));
    EXPECT_EQ(runs, 1);
}

// A scene that records what the settings commands ask of it and answers the
// getters with fixed values.
class RecordingControls : public SceneControls {
public:
    void SetInteractiveMode(bool on) override { Record(on ? "interactive" : "tour"); }
    bool IsInteractiveMode() const override { return false; }
    void SetPaused(bool paused) override { Record(paused ? "pause" : "resume"); }
    void SetWind(double heading, double speed) override { Record("SetWind " + Numbers({heading, speed})); }
    void GetWind(double& heading, double& speed) const override
    {
        // Getters are recorded as well as setters, because the order in which a command reads and
        // writes the scene is part of what is checked.
        Record("GetWind");
        heading = 180;
        speed = 5;
    }
    void SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone, bool dst) override
    {
        // The casts are needed because a braced list of double does not accept int or bool
        // variables without a narrowing error. A true dst is thus logged as 1.00.
        Record("SetTime " + Numbers({double(year), double(month), double(day), double(hour), double(minute),
                                double(seconds), double(timeZone), double(dst)}));
    }
    void GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
        bool& dst) const override
    {
        Record("GetTime");
        year = 2011, month = 8, day = 22, hour = 14, minute = 0, seconds = 7, timeZone = -8, dst = true;
    }
    void SetLocation(double latitude, double longitude) override
    {
        Record("SetLocation " + Numbers({latitude, longitude}));
    }
    void GetLocation(double& latitude, double& longitude) const override
    {
        Record("GetLocation");
        latitude = 30;
        longitude = -122;
    }
    void SetCirrusSettings(double altitude, bool enabled) override
    {
        Record("SetCirrus " + Numbers({altitude, double(enabled)}));
    }
    void GetCirrusSettings(double& altitude, bool& enabled) const override
    {
        Record("GetCirrus");
        altitude = 8000;
        enabled = true;
    }
    void SetCumulusSettings(int type, double base, double size, double coverage, bool option, bool enabled,
        int precipitation, double rate) override
    {
        Record("SetCumulus " + Numbers({double(type), base, size, coverage, double(option), double(enabled),
                                   double(precipitation), rate}));
    }
    void GetCumulusSettings(int& type, double& base, double& size, double& coverage, bool& option, bool& enabled,
        int& precipitation, double& rate) const override
    {
        Record("GetCumulus");
        // option starts as true so that the expected setter call, which carries 0.00 in that
        // place, shows the command resetting it.
        type = 4, base = 1500, size = 80000, coverage = 0.2, option = true, enabled = true, precipitation = 0,
        rate = 0;
    }
    void SetStratusSettings(double altitude, double thickness, double coverage, bool enabled, int precipitation,
        double rate) override
    {
        Record("SetStratus " + Numbers({altitude, thickness, coverage, double(enabled), double(precipitation), rate}));
    }
    void GetStratusSettings(double& altitude, double& thickness, double& coverage, bool& enabled,
        int& precipitation, double& rate) const override
    {
        Record("GetStratus");
        // enabled starts as false for the edit to switch on. The nonzero precipitation and rate
        // show that values the user leaves alone are carried through to the setter.
        altitude = 1800, thickness = 200, coverage = 1, enabled = false, precipitation = 1, rate = 10;
    }

    // Mutable because the const getters also append to the log.
    mutable std::vector<std::string> calls;

private:
    void Record(const std::string& call) const { calls.push_back(call); }
    static std::string Numbers(std::initializer_list<double> values)
    {
        std::string text;
        // std::to_string writes six decimals; the cut keeps the point and two digits after it,
        // without rounding. For 180.000000 the point is at index 3, so 6 characters remain:
        // 180.00. Values are joined by one space, with none before the first.
        for (double value : values)
            text += (text.empty() ? "" : " ") + std::to_string(value).substr(0, std::to_string(value).find('.') + 3);
        return text;
    }
};

// One settings command with its expected dialog and scene calls. The members are plain function
// pointers, so the edit lambdas in the table must not capture anything.
struct SettingsCase {
    void (*command)(SceneControls&, const RunDialog&);
    const char* caption;
    const char* getter;
    // What the user changes in the open dialog (checking what it was given).
    void (*edit)(CDialog&);
    const char* setter; // the call OK makes
};

const SettingsCase kSettingsCases[] = {
    {RunWindCommand, WindDialog::kCaption, "GetWind",
        [](CDialog& d) {
            // The cast to a reference throws std::bad_cast if the command opened another kind of
            // dialog, which fails the test instead of reading a wrong object.
            auto& wind = dynamic_cast<WindDialog&>(d);
            EXPECT_EQ(wind.speedBox, "5");
            // Just the speed is changed; the heading of 180 from GetWind has to come back in
            // SetWind unaltered.
            wind.speed = 25;
        },
        "SetWind 180.00 25.00"},
    {RunTimeCommand, CDatePicker::kCaption, "GetTime",
        [](CDialog& d) {
            auto& time = dynamic_cast<CDatePicker&>(d);
            EXPECT_EQ(time.timePicker.GetTime().hour, 14);
            // The other seven values must survive the round trip through the pickers, including
            // the 7 seconds, the zone of -8 and the dst flag.
            time.hour = 23;
        },
        "SetTime 2011.00 8.00 22.00 23.00 0.00 7.00 -8.00 1.00"},
    {RunLocationCommand, LocationDialog::kCaption, "GetLocation",
        [](CDialog& d) {
            auto& location = dynamic_cast<LocationDialog&>(d);
            EXPECT_EQ(location.latitudeBox, "30.00");
            location.latitude = -45;
        },
        "SetLocation -45.00 -122.00"},
    {RunCumulusCommand, CCumulusDialog::kCaption, "GetCumulus",
        [](CDialog& d) {
            auto& cumulus = dynamic_cast<CCumulusDialog&>(d);
            EXPECT_EQ(cumulus.type, 4);
            cumulus.enabled = false;
        },
        // The option flag goes back off.
        "SetCumulus 4.00 1500.00 80000.00 0.20 0.00 0.00 0.00 0.00"},
    {RunStratusCommand, StratusDialog::kCaption, "GetStratus",
        [](CDialog& d) {
            auto& stratus = dynamic_cast<StratusDialog&>(d);
            EXPECT_EQ(stratus.altitudeBox, "1800");
            stratus.enabled = true;
        },
        "SetStratus 1800.00 200.00 1.00 1.00 1.00 10.00"},
    {RunCirrusCommand, CirrusDialog::kCaption, "GetCirrus",
        [](CDialog& d) {
            auto& cirrus = dynamic_cast<CirrusDialog&>(d);
            EXPECT_EQ(cirrus.altitudeBox, "8000");
            cirrus.altitude = 9500;
        },
        "SetCirrus 9500.00 1.00"},
};

TEST(SettingsCommands, InteractiveModeThenGetterDialogAndTheSetterOnlyOnOk)
{
    for (const SettingsCase& c : kSettingsCases) {
        // Each command runs once per result on a fresh scene, so calls logged for OK cannot leak
        // into the Cancel run.
        for (int result : {CDialog::kIdOk, CDialog::kIdCancel}) {
            RecordingControls scene;
            int runs = 0;
            // This lambda takes the place of the modal loop: it receives the dialog the command
            // built, and its return value is what the command sees as the user's answer.
            c.command(scene, [&](CDialog& dialog) {
                ++runs;
                EXPECT_STREQ(dialog.Caption(), c.caption);
                // Open comes before the edit, whose checks look at the text boxes and pickers of
                // an opened dialog.
                dialog.Open();
                c.edit(dialog);
                return result;
            });
            EXPECT_EQ(runs, 1);
            // Cancel must leave exactly these two calls, for example interactive and GetWind. OK
            // adds the setter as the third, so a setter called early, twice or after Cancel breaks
            // the comparison.
            std::vector<std::string> expected = {"interactive", c.getter};
            if (result == CDialog::kIdOk)
                expected.push_back(c.setter);
            EXPECT_EQ(scene.calls, expected) << c.caption << " result " << result;
        }
    }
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

// A single marker disappears wherever it stands, even as the last character with nothing to mark.
// A doubled one becomes one literal ampersand, and text without markers stays as it is.
INSTANTIATE_TEST_SUITE_P(Texts, MenuLabels,
    ::testing::Values(LabelCase{"&File", "File"}, LabelCase{"E&xit", "Exit"},
        LabelCase{"&About Vornis Halvane...", "About Vornis Halvane..."}, LabelCase{"Salt && Pepper", "Salt & Pepper"},
        LabelCase{"Trailing&", "Trailing"}, LabelCase{"Clouds", "Clouds"}));

} // namespace
