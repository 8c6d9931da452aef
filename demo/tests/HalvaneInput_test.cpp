// The whole program driven through the X server as a user drives it: the
// pointer over and on the overlay buttons, the settings dialogs' controls
// (found through HALVANE_CONTROL_MAP), the keys; and what the window shows
// afterwards. Views of 640 x 360 pixels.
#include "base/CommandIds.h"
#include "support/ProgramRun.h"
#include "support/XSession.h"
#include "view/FrameLayout.h"

#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kViewWidth = 640;
constexpr int kViewHeight = 360;
// A picture with the water takes about a second here, and more on a loaded
// machine: waits are long, and end as soon as the picture shows what they
// wait for.
constexpr double kWaitSeconds = 90.0;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// The sea's blue, far darker in red than the sky and the land.
bool IsWater(const unsigned char* p)
{
    return p[0] < 100 && p[2] > p[0] + 60;
}

// Share of the water among every fourth point of the rows [y0, y1) from the
// bottom and the columns [x0, x1).
double WaterShare(const Image& image, int y0, int y1, int x0, int x1)
{
    int water = 0, count = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4, ++count)
            water += IsWater(image.At(x, y));
    return static_cast<double>(water) / count;
}

// Mean brightness step between neighbouring water pixels, along the rows and
// the columns of [y0, y1) from the bottom and [x0, x1): the fine texture of
// waves, whichever way their crests lie in the view, not the broad one of
// reflected clouds nor a shore's edge.
double Roughness(const Image& image, int y0, int y1, int x0, int x1)
{
    auto brightness = [](const unsigned char* p) { return (p[0] + p[1] + p[2]) / 3.0; };
    double total = 0.0;
    int steps = 0;
    for (int y = y0 + 1; y < y1; ++y)
        for (int x = x0 + 1; x < x1; ++x) {
            const unsigned char* p = image.At(x, y);
            if (!IsWater(p))
                continue;
            for (const unsigned char* q : {image.At(x - 1, y), image.At(x, y - 1)})
                if (IsWater(q)) {
                    total += std::abs(brightness(p) - brightness(q));
                    ++steps;
                }
        }
    return steps > 0 ? total / steps : 0.0;
}

// The tour's info bar (0.9, 0.9, 1.0 at 0.8 opacity over the scene) along
// the row above its buttons, clear of the opening's pictures and of fades.
bool ShowsTourInfoBar(const Image& view)
{
    for (int x = 0; x < view.width; x += 4) {
        const unsigned char* p = view.At(x, 78);
        if (p[0] < 175 || p[1] < 175 || p[2] < 195)
            return false;
    }
    return true;
}

// Mean difference per channel between two views, over the scene above the
// info bar and left of the web-site button.
double MeanChange(const Image& a, const Image& b)
{
    double change = 0.0;
    int count = 0;
    for (int y = 100; y < 340; y += 4)
        for (int x = 0; x < 480; x += 4, ++count)
            for (int c = 0; c < 3; ++c)
                change += std::abs(a.At(x, y)[c] - b.At(x, y)[c]);
    return change / (count * 3);
}

// Share of the points of two views, over the same part as MeanChange, whose
// colour differs by more than 20 per channel on average: a view that moves
// changes most of them, the flicker of the clouds' puffs only a few.
double ChangedShare(const Image& a, const Image& b)
{
    int changed = 0, count = 0;
    for (int y = 100; y < 340; y += 4)
        for (int x = 0; x < 480; x += 4, ++count) {
            int difference = 0;
            for (int c = 0; c < 3; ++c)
                difference += std::abs(a.At(x, y)[c] - b.At(x, y)[c]);
            changed += difference > 60;
        }
    return static_cast<double>(changed) / count;
}

class HalvaneInput : public ProgramTest {
protected:
    void TearDown() override
    {
        if (program_ > 0) {
            kill(program_, SIGTERM);
            RunResult result = Wait(program_, 60);
            EXPECT_TRUE(result.exited) << result.output;
        }
    }

    // Starts the program and waits until it draws; the window has the
    // keyboard focus.
    void Launch(std::vector<std::string> environment = {})
    {
        LinkResources();
        const std::string drawing = run.Path() + "drawing.ppm";
        environment.push_back("HALVANE_SCREENSHOT=" + drawing);
        environment.push_back("HALVANE_SCREENSHOT_FRAME=2");
        environment.push_back("HALVANE_CONTROL_MAP=" + run.Path() + "controls.txt");
        program_ = Start({"W:640", "H:360"}, environment);
        ASSERT_TRUE(WaitFor([&] { return access(drawing.c_str(), F_OK) == 0; }, kRunDeadlineSeconds))
            << ReadFile(run.Path() + "output.txt");
        window_ = x_.FindWindow("Vornis Halvane", 10);
        ASSERT_FALSE(window_.empty());
        ASSERT_TRUE(x_.Focus(window_));
    }

    // Window coordinates of a view point given with y upwards, as the
    // overlay buttons are placed.
    static int WindowX(int x) { return x; }
    static int WindowY(int yUp) { return FrameLayout::kMenuBarHeight + kViewHeight - 1 - yUp; }

    bool ClickView(int x, int yUp) { return x_.Click(window_, WindowX(x), WindowY(yUp)); }

    // The view part of a capture.
    Image CaptureView()
    {
        Image window;
        EXPECT_TRUE(x_.Capture(window_, window));
        if (window.height < FrameLayout::WindowHeightForView(kViewHeight))
            return window;
        return window.Rows(FrameLayout::kMenuBarHeight, kViewHeight);
    }

    // The status bar part of a capture.
    Image CaptureStatusBar()
    {
        Image window;
        EXPECT_TRUE(x_.Capture(window_, window));
        if (window.height < FrameLayout::kStatusBarHeight)
            return window;
        return window.Rows(window.height - FrameLayout::kStatusBarHeight, FrameLayout::kStatusBarHeight);
    }

    // Whether a capture of the view now passes the check.
    template <typename Check>
    bool ViewShows(Check check)
    {
        const Image view = CaptureView();
        return view.width == kViewWidth && view.height == kViewHeight && check(view);
    }

    // The view as two looks two seconds apart agree on it (at most 2% of
    // its points changed); empty when they differ.
    Image SteadyView()
    {
        Image first, later;
        if (!ViewShows([&](const Image& view) { return (first = view).width > 0; }))
            return {};
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (!ViewShows([&](const Image& view) { return (later = view).width > 0; }))
            return {};
        return ChangedShare(first, later) <= 0.02 ? later : Image();
    }

    // Waits for a capture of the view that passes the check; the last one.
    template <typename Check>
    Image WaitForView(Check check, const char* what)
    {
        Image view;
        const bool seen = WaitFor(
            [&] {
                view = CaptureView();
                return view.width == kViewWidth && view.height == kViewHeight && check(view);
            },
            kWaitSeconds);
        EXPECT_TRUE(seen) << "the view never showed " << what;
        return view;
    }

    // The controls of the open box with that caption, once their places
    // have stopped changing.
    std::map<int, Rect> Controls(const std::string& box)
    {
        std::map<int, Rect> controls;
        std::string last;
        const bool settled = WaitFor(
            [&] {
                const std::string text = ReadFile(run.Path() + "controls.txt");
                const bool stable = text == last && text.find(box + "\t") != std::string::npos;
                last = text;
                return stable;
            },
            kWaitSeconds);
        EXPECT_TRUE(settled) << "no box \"" << box << "\" came: " << last;
        std::istringstream lines(last);
        for (std::string line; std::getline(lines, line);) {
            // A box's own message box lists its controls too.
            if (line.compare(0, box.size() + 1, box + "\t") != 0)
                continue;
            std::istringstream fields(line.substr(box.size() + 1));
            int id = 0;
            Rect rect;
            fields >> id >> rect.x >> rect.y >> rect.width >> rect.height;
            controls[id] = rect;
        }
        return controls;
    }

    bool BoxClosed()
    {
        return WaitFor([&] { return ReadFile(run.Path() + "controls.txt").empty(); }, kWaitSeconds);
    }

    // Enters interactive mode with the eye button and waits for its view.
    void EnterInteractiveMode()
    {
        ASSERT_TRUE(ClickView(42, 42));
        WaitForView([](const Image& view) { return IsLocationPin(view.At(234, 42)); }, "the interactive buttons");
    }

    // Starts the program straight in interactive mode with only the cloud
    // decks named, and waits for its view.
    void LaunchInteractive(const std::string& decks)
    {
        Launch({"HALVANE_INTERACTIVE=1", "HALVANE_DECKS=" + decks});
        WaitForView([](const Image& view) { return IsLocationPin(view.At(234, 42)); }, "the interactive buttons");
    }

    // Acts while the program is held still, as a loaded machine may hold it
    // through a frame: what the user does meanwhile reaches it in one go.
    template <typename Actions>
    void WhileHeld(Actions actions)
    {
        ASSERT_EQ(kill(program_, SIGSTOP), 0);
        actions();
        ASSERT_EQ(kill(program_, SIGCONT), 0);
    }

    // The pin's red at the button's 0.6 opacity over the info bar.
    static bool IsLocationPin(const unsigned char* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 50; }

    XSession x_{Display(), run.Path()};
    std::string window_;

private:
    pid_t program_ = 0;
};

TEST_F(HalvaneInput, HoverShowsAButtonsTextAndTheEyeHandsTheViewToTheUser)
{
    // The tour without its decks: the skip below does not wait for them.
    Launch({"HALVANE_DECKS=cirrus"});
    // Past the opening pictures (the logo and the splash cover the whole view
    // and have no text) with the tour's skip key. Key presses that reach a
    // slow program within one frame fire one step, and a fading logo can
    // look like a sky over no disc: what shows the pictures gone is the
    // tour's info bar, unfaded from edge to edge above its buttons.
    for (int step = 2; step <= 5; ++step)
        ASSERT_TRUE(x_.Key("a"));
    WaitForView(ShowsTourInfoBar, "the tour's info bar after the opening pictures");
    // The status bar's text: the button's own text over the eye ("Enter
    // interactive mode."), then the tour's hint over the view, which reaches
    // further. In this order each text replaces one the check rejects,
    // whatever a pointer already in the window left there at the start.
    auto textReaches = [](const Image& bar, int x0, int x1) { return DarkPixels(bar, 0, bar.height, x0, x1) > 8; };
    ASSERT_TRUE(x_.MoveTo(window_, WindowX(42), WindowY(42)));
    EXPECT_TRUE(WaitFor(
        [&] {
            const Image bar = CaptureStatusBar();
            return textReaches(bar, 100, 150) && !textReaches(bar, 220, 330);
        },
        kWaitSeconds))
        << "no hover text over the eye";
    ASSERT_TRUE(x_.MoveTo(window_, 320, 150));
    EXPECT_TRUE(WaitFor([&] { return textReaches(CaptureStatusBar(), 220, 330); }, kWaitSeconds))
        << "no hint over the view";

    EnterInteractiveMode();
    // The tour no longer moves the camera: once the camera has climbed to
    // its height over the hills, the view stands still (but for the clouds'
    // flicker)...
    Image later;
    ASSERT_TRUE(WaitFor([&] { return (later = SteadyView()).width > 0; }, kWaitSeconds));
    // ...until the user turns it: the hills move with a drag.
    ASSERT_TRUE(x_.Drag(window_, 400, 150, 300, 150));
    WaitForView([&](const Image& view) { return MeanChange(view, later) > 12.0; }, "the view turned");
}

TEST_F(HalvaneInput, PauseHoldsTheTourAndResumeCarriesItOn)
{
    Launch({"HALVANE_DECKS=cirrus"});
    // Paused among the opening pictures (logo, splash and their fades, over
    // the scene), the view holds still: no step, fade or flight goes on.
    // Unpaused, none of them lasts as long as the two looks below.
    ASSERT_TRUE(ClickView(106, 42)); // pause
    Image paused;
    ASSERT_TRUE(WaitFor([&] { return (paused = SteadyView()).width > 0; }, kWaitSeconds))
        << "the view never held still";
    std::this_thread::sleep_for(std::chrono::seconds(5));
    Image later;
    ASSERT_TRUE(ViewShows([&](const Image& view) { return (later = view).width > 0; }));
    EXPECT_LE(ChangedShare(paused, later), 0.02);
    // Resumed (the resume button lies where pause was), the tour goes on to
    // other pictures.
    ASSERT_TRUE(ClickView(106, 42));
    WaitForView([&](const Image& view) { return MeanChange(view, paused) > 20.0; }, "the tour going on");
}

TEST_F(HalvaneInput, SetTimeToANightHourTurnsTheDayIntoNight)
{
    LaunchInteractive("cirrus");
    auto sky = [](const Image& view) { return Mean(view, 300, 360, 0, 480); };
    MeanColour day;
    WaitForView([&](const Image& view) { return (day = sky(view)).b > 150.0; }, "a day sky");

    ASSERT_TRUE(ClickView(138, 42));
    std::map<int, Rect> controls = Controls("Set Simulated Time");
    ASSERT_TRUE(controls.count(1029) && controls.count(1));
    const Rect time = controls[1029];
    // The hour is the picker's first field.
    ASSERT_TRUE(x_.Click(window_, time.x + 12, time.CentreY()));
    ASSERT_TRUE(x_.Key("ctrl+a"));
    ASSERT_TRUE(x_.Type("23"));
    ASSERT_TRUE(x_.Click(window_, controls[1].CentreX(), controls[1].CentreY()));
    ASSERT_TRUE(BoxClosed());
    WaitForView(
        [&](const Image& view) {
            const MeanColour night = sky(view);
            return night.b < 60.0 && night.b < day.b / 3.0;
        },
        "a night sky");
}

TEST_F(HalvaneInput, SetWindToAGaleMakesTheSeaRougher)
{
    LaunchInteractive("cirrus");
    // The interactive view looks over the hills from beside a bay, 150
    // degrees round: turn to it and look down (a drag of one degree per
    // pixel), and wait until the water fills the view below its middle.
    ASSERT_TRUE(x_.Drag(window_, 150, 150, 300, 150));
    ASSERT_TRUE(x_.Drag(window_, 300, 100, 300, 130));
    auto waterShare = [](const Image& view) { return WaterShare(view, 100, 260, 0, 480); };
    auto sea = [](const Image& view) { return Roughness(view, 100, 260, 0, 480); };
    // The interactive wind, 5 m/s: a calm sea.
    double calm = 0.0;
    WaitForView(
        [&](const Image& view) {
            calm = sea(view);
            return waterShare(view) >= 0.98;
        },
        "the bay below");

    ASSERT_TRUE(ClickView(42, 42));
    std::map<int, Rect> controls = Controls("Set Wind");
    ASSERT_TRUE(controls.count(1048) && controls.count(1));
    const Rect speed = controls[1048];
    // A fifth of the way along 0..100: a 20 m/s gale.
    ASSERT_TRUE(x_.Click(window_, speed.x + speed.width / 5, speed.CentreY()));
    ASSERT_TRUE(x_.Click(window_, controls[1].CentreX(), controls[1].CentreY()));
    ASSERT_TRUE(BoxClosed());
    // About three times rougher (1.5 against 0.47 here); a row's steps alone
    // made it 2.3 or 3.8 times as the crests lay along the view or across
    // it. The calm sea turned a quarter turn measures 0.47 or 0.59.
    double gale = 0.0;
    WaitForView([&](const Image& view) { return (gale = sea(view)) > calm * 2.0; }, "a rougher sea");
    EXPECT_GT(gale, calm * 2.0) << "calm " << calm << ", gale " << gale;
}

TEST_F(HalvaneInput, ClicksThatQueueUpDuringASlowFrameActWhereTheyWereMade)
{
    LaunchInteractive("cirrus");
    ASSERT_TRUE(ClickView(42, 42));
    std::map<int, Rect> controls = Controls("Set Wind");
    ASSERT_TRUE(controls.count(1048) && controls.count(1));
    const Rect speed = controls[1048];
    // The speed slider a fifth of the way along (from 5 m/s), then OK, while
    // the program is held. Taken where the pointer was as the box drew next,
    // the two were one click on OK and the speed stayed 5.
    WhileHeld([&] {
        EXPECT_TRUE(x_.Click(window_, speed.x + speed.width / 5, speed.CentreY()));
        EXPECT_TRUE(x_.Click(window_, controls[1].CentreX(), controls[1].CentreY()));
    });
    ASSERT_TRUE(BoxClosed());
    // Opened again, the box shows the speed taken: the slider's grab (the
    // style's blue) a fifth of the way along.
    ASSERT_TRUE(ClickView(42, 42));
    controls = Controls("Set Wind");
    ASSERT_TRUE(controls.count(1048));
    const Rect slider = controls[1048];
    Image window;
    ASSERT_TRUE(x_.Capture(window_, window));
    const int row = window.height - 1 - slider.CentreY();
    int grab = 0, columns = 0;
    for (int x = slider.x; x < slider.x + slider.width; ++x) {
        const unsigned char* p = window.At(x, row);
        if (p[2] > 230 && p[0] < 140) {
            grab += x;
            ++columns;
        }
    }
    ASSERT_GT(columns, 0) << "no slider grab";
    EXPECT_NEAR(static_cast<double>(grab) / columns, slider.x + slider.width / 5.0, slider.width / 20.0);
}

TEST_F(HalvaneInput, AMenuAndItsItemClickedDuringASlowFrameOpenTheItemsBox)
{
    LaunchInteractive("cirrus");
    // The Environment menu's title in the bar (after File and View, in the
    // 7-pixel letters of ImGui's own font) and, below it, its first item,
    // Set Wind..., clicked while the program is held. Taken in one go, the
    // two were one click where the menu had not opened, in the view.
    WhileHeld([&] {
        EXPECT_TRUE(x_.Click(window_, 122, FrameLayout::kMenuBarHeight / 2));
        EXPECT_TRUE(x_.Click(window_, 122, FrameLayout::kMenuBarHeight + 14));
    });
    EXPECT_TRUE(Controls("Set Wind").count(1));
}

TEST_F(HalvaneInput, TogglingTheCumulusDeckShowsClouds)
{
    if (!Welkara::CloudLayerFactory::GetMaker(Welkara::CloudType::CumulusCongestus))
        GTEST_SKIP() << "this build's sky makes no cumulus congestus deck yet";
    LaunchInteractive("cumulus,cirrus");
    // Ticks the deck's box and closes the dialog; the view as the dialog
    // showed before its OK.
    auto toggle = [&](Image& open) {
        ASSERT_TRUE(ClickView(330, 42));
        std::map<int, Rect> controls = Controls("Edit Cumulus Deck");
        ASSERT_TRUE(controls.count(1009) && controls.count(1));
        ASSERT_TRUE(x_.Click(window_, controls[1009].x + 8, controls[1009].CentreY()));
        open = CaptureView();
        ASSERT_TRUE(x_.Click(window_, controls[1].CentreX(), controls[1].CentreY()));
        ASSERT_TRUE(BoxClosed());
    };
    // The deck starts enabled: off, then on again. Once the dialog is listed
    // as closed, the window shows the scene where the dialog stood (the
    // dialog covers half the view).
    Image open;
    toggle(open);
    Image clear;
    ASSERT_TRUE(ViewShows([&](const Image& view) { return (clear = view).width > 0; }));
    EXPECT_GT(ChangedShare(open, clear), 0.2) << "the closed dialog still shows";
    toggle(open);
    // A new deck lays its clouds out anew: anywhere between the info bar and
    // the top, as long as some whiten what was there.
    WaitForView(
        [&](const Image& view) {
            int whiter = 0;
            for (int y = 90; y < 340; ++y)
                for (int x = 0; x < 480; ++x)
                    whiter += view.At(x, y)[0] > clear.At(x, y)[0] + 25 && view.At(x, y)[1] > clear.At(x, y)[1] + 15;
            return whiter > 2000;
        },
        "clouds");
}

} // namespace
