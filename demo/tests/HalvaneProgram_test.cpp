// The whole program under a virtual X server of the test's own.
#include "base/CommandIds.h"
#include "support/ProgramRun.h"
#include "view/FrameLayout.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using HalvaneProgram = ProgramTest;

// A grey strip (no colour cast, light) with its labels on it.
void ExpectGreyBar(const Image& bar, const char* what, int x0, int x1)
{
    MeanColour mean = Mean(bar, 0, bar.height);
    EXPECT_GT(mean.r, 180.0) << what;
    EXPECT_LT(std::abs(mean.b - mean.r), 12.0) << what << " " << mean.r << " " << mean.g << " " << mean.b;
    EXPECT_GT(DarkPixels(bar, 0, bar.height, x0, x1), 20) << what << " has no text";
}

void ExpectMenuAndStatusBars(const Image& window)
{
    const int statusTop = window.height - FrameLayout::kStatusBarHeight;
    // "File View Environment Clouds Help" along the top; "Ready" at the bottom left.
    ExpectGreyBar(window.Rows(0, FrameLayout::kMenuBarHeight), "menu bar", 0, 300);
    ExpectGreyBar(window.Rows(statusTop, FrameLayout::kStatusBarHeight), "status bar", 0, 60);
}

// Every frame with the water is slow on a software renderer: the ocean's
// grid has a million vertices.
constexpr int kWaterFramesSeconds = 300;

TEST_F(HalvaneProgram, TourOpensWithTheLogoAndTheFrameLimitEndsTheRunWithSuccess)
{
    // The real start, all decks and their worker: the frame limit ends the
    // run while the worker grows the first of them. The scene's clock moves
    // a quarter of a second a frame: the first fires the tour's first step,
    // the logo's, whose fade-in from black has ended by the third.
    LinkResources();
    std::string shot = run.Path() + "logo.ppm";
    RunResult result = Run({"N:4", "W:640", "H:360"},
        {"HALVANE_SCREENSHOT=" + shot, "HALVANE_SCREENSHOT_FRAME=2", "HALVANE_FRAME_CLOCK=250"});
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;

    Image window;
    ASSERT_TRUE(ReadPpm(shot, window));
    ASSERT_EQ(window.width, 640);
    ASSERT_EQ(window.height, FrameLayout::WindowHeightForView(360));
    ExpectMenuAndStatusBars(window);
    // The 700 x 400 logo over the whole view, centred: blue sky at the top,
    // a red-orange disc in the middle.
    Image view = window.Rows(FrameLayout::kMenuBarHeight, 360);
    const MeanColour sky = Mean(view, 340, 360);
    EXPECT_GT(sky.b, sky.r + 20) << sky.r << " " << sky.g << " " << sky.b;
    const unsigned char* disc = view.At(320, 180);
    EXPECT_GT(disc[0], 200) << int(disc[0]) << " " << int(disc[1]) << " " << int(disc[2]);
    EXPECT_LT(disc[1], 110) << int(disc[1]);
    EXPECT_LT(disc[2], 80) << int(disc[2]);
}

TEST_F(HalvaneProgram, InteractiveViewShowsSkyLandInfoBarAndItsButtons)
{
    LinkResources();
    std::string shot = run.Path() + "interactive.ppm";
    // Without the cumulus deck, which the view does not look at.
    RunResult result = Run({"N:6", "W:640", "H:480"},
        {"HALVANE_POST_COMMAND=" + std::to_string(kIdChangeViewpoint), "HALVANE_POST_COMMAND_FRAME=1",
            "HALVANE_SCREENSHOT=" + shot, "HALVANE_SCREENSHOT_FRAME=4", "HALVANE_DECKS=cirrus"},
        kWaterFramesSeconds);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;

    Image window;
    ASSERT_TRUE(ReadPpm(shot, window));
    ExpectMenuAndStatusBars(window);
    Image image = window.Rows(FrameLayout::kMenuBarHeight, 480);
    // From 1304 m over the hills at 2 pm: a blue sky over green land and the
    // water of an arm of the sound, the info bar along the bottom (84 rows)
    // with the buttons on it.
    MeanColour sky = Mean(image, 400, 480);
    EXPECT_GT(sky.b, sky.r + 40) << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(sky.b, sky.g + 15) << sky.r << " " << sky.g << " " << sky.b;
    MeanColour land = Mean(image, 100, 140, 0, 60);
    EXPECT_GT(land.g, land.b + 5) << land.r << " " << land.g << " " << land.b;
    MeanColour water = Mean(image, 120, 160, 250, 500);
    EXPECT_GT(water.b, water.g + 10) << water.r << " " << water.g << " " << water.b;
    EXPECT_GT(water.b, land.b + 40) << water.b << " " << land.b;
    // Bar colour (0.9, 0.9, 1.0) at 0.8 over the land, between the stratus
    // and cirrus buttons.
    const unsigned char* bar = image.At(475, 40);
    EXPECT_GE(bar[0], 180);
    EXPECT_GE(bar[2], bar[0] + 8);
    // At the buttons' 0.6 opacity: the wind button's cyan streak and the
    // location button's red pin.
    const unsigned char* streak = image.At(30, 42);
    EXPECT_GT(streak[1], 150);
    EXPECT_GT(streak[2], 150);
    EXPECT_LT(streak[0] + 40, streak[1]);
    const unsigned char* pin = image.At(234, 42);
    EXPECT_GT(pin[0], pin[1] + 60);
    EXPECT_GT(pin[0], pin[2] + 50);
    // Frame-rate text: black, right-aligned 10 pixels from the right edge.
    int black = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 580; x < 640; ++x)
            black += image.At(x, y)[0] < 60 && image.At(x, y)[2] < 60;
    EXPECT_GT(black, 20);
    for (int y = 8; y < 24; ++y)
        for (int x = 631; x < 640; ++x)
            EXPECT_FALSE(image.At(x, y)[0] < 60) << "text reaches the right margin at " << x << "," << y;
}

TEST_F(HalvaneProgram, ExitCommandClosesTheProgramWithSuccess)
{
    LinkResources();
    // No frame limit: only the command can end this run.
    RunResult result = Run({"W:320", "H:240"},
        {"HALVANE_POST_COMMAND=" + std::to_string(kIdAppExit), "HALVANE_POST_COMMAND_FRAME=3", "HALVANE_DECKS="});
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(HalvaneProgram, AboutBoxPausesTheSceneOverItsLastPicture)
{
    LinkResources();
    std::string shot = run.Path() + "about.ppm";
    // The frame limit would end the run at the 6th scene frame: a 12th shown
    // picture comes only from the About box while the scene is paused.
    RunResult result = Run({"N:6", "W:320", "H:240"},
        {"HALVANE_POST_COMMAND=" + std::to_string(kIdAppAbout), "HALVANE_POST_COMMAND_FRAME=3",
            "HALVANE_SCREENSHOT=" + shot, "HALVANE_SCREENSHOT_FRAME=12", "HALVANE_DECKS="},
        kRunDeadlineSeconds, shot);
    ASSERT_FALSE(result.timedOut) << result.output;
    // Closing the window under the box ends the program normally.
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;

    Image window;
    ASSERT_TRUE(ReadPpm(shot, window));
    ASSERT_EQ(window.height, FrameLayout::WindowHeightForView(240));
    ExpectMenuAndStatusBars(window);
    Image view = window.Rows(FrameLayout::kMenuBarHeight, 240);
    // The box in the middle: light and colourless, with its line of text.
    const unsigned char* centre = view.At(160, 120);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(std::abs(centre[2] - centre[0]), 12);
    // Above it the scene, paused somewhere in the tour's opening (how far
    // depends on the machine's speed: a fade from black, the logo or the
    // splash), not the box.
    MeanColour scene = Mean(view, 230, 240);
    const double apart = std::max({std::abs(scene.r - centre[0]), std::abs(scene.g - centre[1]),
        std::abs(scene.b - centre[2])});
    EXPECT_GT(apart, 25.0) << scene.r << " " << scene.g << " " << scene.b;
    EXPECT_GT(DarkPixels(view, 90, 150, 40, 280), 30) << "no text in the About box";
}

TEST_F(HalvaneProgram, SkyThatCannotStartIsReportedAndEndsWithFailure)
{
    // The sky's folder without its renderer back-end module.
    ASSERT_EQ(mkdir((run.Path() + "Resources").c_str(), 0755), 0);
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/sky/Welkara.config", (run.Path() + "Resources/Welkara.config").c_str()),
        0);
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/sky/Shaders", (run.Path() + "Resources/Shaders").c_str()), 0);
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/ocean", (run.Path() + "MarovaResources").c_str()), 0);
    RunResult result = Run({"N:5", "W:320", "H:240"}, {});
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
    EXPECT_NE(result.exitCode, 0);
    // A missing file, not the drivers, is to blame.
    EXPECT_NE(result.output.find("The sky's renderer module \"" + run.Path() +
                                 "Resources/VC14/x64/WelkaraOpenGL-MT-DLL.so\" is missing or cannot be loaded; "
                                 "Halvane cannot start without it."),
        std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("drivers"), std::string::npos) << result.output;
}

TEST_F(HalvaneProgram, MissingResourceFolderIsReportedAndEndsWithFailure)
{
    RunResult result = Run({"N:5", "W:320", "H:240"}, {});
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("The sky's resource folder \"" + run.Path() + "Resources\" is missing."),
        std::string::npos)
        << result.output;
}

TEST_F(HalvaneProgram, UnknownDeckNameIsReportedAndEndsWithFailure)
{
    LinkResources();
    RunResult result = Run({"N:3", "W:320", "H:240"}, {"HALVANE_DECKS=cumulus,fog"});
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("HALVANE_DECKS: Unknown cloud deck \"fog\""), std::string::npos) << result.output;
}

TEST_F(HalvaneProgram, AViewSizeThatCannotBeOpenedStopsTheStartNamingItsArgument)
{
    // Before any window: a view with no room to draw, or larger than any
    // window can be.
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {{"W:0", "H:0"}, "Halvane: W:0 is too narrow: the view is at least 320 pixels wide"},
        {{"W:abc", "H:240"}, "Halvane: W:abc gives no width: the view is 320 to 16384 pixels wide"},
        {{"W:-5", "H:240"}, "Halvane: W:-5 is too narrow: the view is at least 320 pixels wide"},
        {{"W:99999", "H:240"}, "Halvane: W:99999 is too wide: the view is at most 16384 pixels wide"},
        {{"W:640"}, "Halvane: H: is missing: W:640 asks for a view of its own size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        RunResult result = Run(c.arguments, {}, 60);
        ASSERT_TRUE(result.exited) << result.output;
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("pixel format"), std::string::npos) << result.output;
    }
}

TEST_F(HalvaneProgram, ArgumentsItDoesNotKnowAreNamedAndTheProgramRunsOn)
{
    LinkResources();
    RunResult result = Run({"--help", "N:1", "W:320", "H:240"}, {"HALVANE_DECKS=", "HALVANE_INTERACTIVE=1"});
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Halvane: ignored \"--help\"; the arguments are W:<width> H:<height>"),
        std::string::npos)
        << result.output;
}

TEST_F(HalvaneProgram, HookValuesItCannotTakeAreNamedAtTheStartAndTheProgramRunsOn)
{
    LinkResources();
    const std::string shot = run.Path() + "never.ppm";
    RunResult result = Run({"N:2", "W:320", "H:240"},
        {"HALVANE_DECKS=", "HALVANE_INTERACTIVE=1", "HALVANE_SCREENSHOT=" + shot, "HALVANE_SCREENSHOT_FRAME=2",
            "HALVANE_FRAME_CLOCK=abc", "HALVANE_POST_COMMAND=12345"});
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const char* said : {"Halvane: HALVANE_SCREENSHOT_FRAME=2 never comes: N:2 shows at most 1 picture",
             "Halvane: ignored HALVANE_FRAME_CLOCK=abc: it takes a whole number of milliseconds from 0",
             "Halvane: ignored HALVANE_POST_COMMAND=12345: it is none of the command ids"})
        EXPECT_NE(result.output.find(said), std::string::npos) << said << "\n" << result.output;
    EXPECT_FALSE(std::ifstream(shot).good());
}

TEST_F(HalvaneProgram, ResourceFolderNamesIgnoreCase)
{
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/sky", (run.Path() + "resources").c_str()), 0);
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/ocean", (run.Path() + "marovaresources").c_str()), 0);
    RunResult result = Run({"N:3", "W:320", "H:240"}, {"HALVANE_DECKS="});
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(HalvaneProgram, FatalSignalWritesCrashReportAndEndsBySignal)
{
    LinkResources();
    RunResult result = Run({"W:320", "H:240"}, {"HALVANE_CRASH_AFTER_FRAMES=3", "HALVANE_DECKS="});
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.signal, SIGSEGV) << result.output;
    EXPECT_NE(result.output.find("Minidump created.\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("The Vornis Demo has experienced an incompatibility with your system."),
        std::string::npos);

    std::string report = ReadFile(run.Path() + "Welkara.dmp");
    EXPECT_NE(report.find("signal: 11 SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("fault address: 0x0000000000000000"), std::string::npos);
    // The program's own frames are named (it exports its symbols).
    std::size_t trace = report.find("backtrace of thread");
    ASSERT_NE(trace, std::string::npos);
    EXPECT_NE(report.find("CrashOnPurpose", trace), std::string::npos) << report;
    EXPECT_NE(report.find("CChildView7OnPaint", trace), std::string::npos) << report;
}

} // namespace
