// The whole program under a virtual X server of the test's own.
#include "app/CommandIds.h"
#include "view/FrameLayout.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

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

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunResult {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
    std::string output; // standard output and standard error together
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // rows from the top

    const unsigned char* At(int x, int yFromBottom) const
    {
        return &rgb[(static_cast<std::size_t>(height - 1 - yFromBottom) * width + x) * 3];
    }

    // The rows [top, top + rows) counted from the top.
    Image Rows(int top, int rows) const
    {
        Image part;
        part.width = width;
        part.height = rows;
        auto begin = rgb.begin() + static_cast<std::ptrdiff_t>(top) * width * 3;
        part.rgb.assign(begin, begin + static_cast<std::ptrdiff_t>(rows) * width * 3);
        return part;
    }
};

bool ReadPpm(const std::string& path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0)
        return false;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return in.gcount() == static_cast<std::streamsize>(image.rgb.size());
}

class HalvaneProgram : public ::testing::Test {
protected:
    // One X server for the tests of this process; -displayfd picks a free display.
    static void SetUpTestSuite()
    {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        s_xvfb = fork();
        ASSERT_GE(s_xvfb, 0);
        if (s_xvfb == 0) {
            close(pipeEnds[0]);
            int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        std::string number;
        char c;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        s_display = ":" + number;
    }

    static void TearDownTestSuite()
    {
        if (s_xvfb > 0) {
            kill(s_xvfb, SIGTERM);
            waitpid(s_xvfb, nullptr, 0);
            s_xvfb = 0;
        }
    }

    // A run folder holding the two resource folders and the terrain and
    // models, as the build's own.
    void LinkResources() const
    {
        ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/sky", (run.Path() + "Resources").c_str()), 0);
        ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/ocean", (run.Path() + "MarovaResources").c_str()), 0);
        ASSERT_EQ(symlink(HALVANE_DEMO_DATA "/terrain-olympic", (run.Path() + "terrain-olympic").c_str()), 0);
        ASSERT_EQ(symlink(HALVANE_DEMO_DATA "/DemoResources", (run.Path() + "DemoResources").c_str()), 0);
    }

    // With stopWhenWritten, the program is asked to end (as closing its
    // window does) once that file has appeared: the screenshot writer gives
    // it its name only when complete.
    RunResult Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        int timeoutSeconds = 60, const std::string& stopWhenWritten = "") const
    {
        std::string outputPath = run.Path() + "output.txt";
        pid_t child = fork();
        if (child == 0) {
            if (chdir(run.Path().c_str()) != 0)
                _exit(126);
            int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            setenv("DISPLAY", s_display.c_str(), 1);
            setenv("HALVANE_ALERTS_TO_STDERR", "1", 1);
            for (const std::string& assignment : environment)
                putenv(const_cast<char*>(assignment.c_str()));
            std::vector<char*> argv{const_cast<char*>(HALVANE_PROGRAM)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(HALVANE_PROGRAM, argv.data());
            _exit(127);
        }
        RunResult result;
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        bool stopSent = false;
        while (waitpid(child, &status, WNOHANG) == 0) {
            struct stat written {};
            if (!stopSent && !stopWhenWritten.empty() && stat(stopWhenWritten.c_str(), &written) == 0) {
                kill(child, SIGTERM);
                stopSent = true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                result.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        result.exited = WIFEXITED(status);
        result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        result.output = ReadFile(outputPath);
        return result;
    }

    TestSupport::ScratchFolder run;
    static pid_t s_xvfb;
    static std::string s_display;
};

pid_t HalvaneProgram::s_xvfb = 0;
std::string HalvaneProgram::s_display;

struct MeanColour {
    double r = 0.0, g = 0.0, b = 0.0;
};

// Mean colour of the rows [y0, y1) counted from the bottom.
MeanColour Mean(const Image& image, int y0, int y1)
{
    MeanColour mean;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width; ++x, ++count) {
            const unsigned char* pixel = image.At(x, y);
            mean.r += pixel[0];
            mean.g += pixel[1];
            mean.b += pixel[2];
        }
    mean.r /= count;
    mean.g /= count;
    mean.b /= count;
    return mean;
}

// Dark pixels (text) in the rows [y0, y1) from the top and columns [x0, x1).
int DarkPixels(const Image& image, int y0, int y1, int x0, int x1)
{
    int dark = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* pixel = image.At(x, image.height - 1 - y);
            dark += pixel[0] < 90 && pixel[1] < 90 && pixel[2] < 90;
        }
    return dark;
}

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

// Every frame is slow on a software renderer: the ocean's grid has a
// million vertices.
constexpr int kSixtyFramesSeconds = 400;

TEST_F(HalvaneProgram, FrameLimitEndsARunWithSuccessAfterDrawingSkyCoastAndInfoBar)
{
    LinkResources();
    std::string shot = run.Path() + "frame.ppm";
    RunResult result = Run({"N:60", "W:640", "H:480"},
        {"HALVANE_SCREENSHOT=" + shot, "HALVANE_SCREENSHOT_FRAME=30"}, kSixtyFramesSeconds);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;

    // The whole window: menu bar, the 640 x 480 view, status bar.
    Image window;
    ASSERT_TRUE(ReadPpm(shot, window));
    ASSERT_EQ(window.width, 640);
    ASSERT_EQ(window.height, FrameLayout::WindowHeightForView(480));
    ExpectMenuAndStatusBars(window);
    Image image = window.Rows(FrameLayout::kMenuBarHeight, 480);
    // Sky right under the menu bar: the view starts there.
    MeanColour top = Mean(image, 470, 480);
    EXPECT_GT(top.b, top.r + 40) << top.r << " " << top.g << " " << top.b;
    // The camera looks 7 degrees up from 200 m over low land by a sound: the
    // horizon lies about 130 pixels up, just above the 84-pixel info bar.
    // Between them the sound's water, then the far shore's textured land
    // rising into hills and mountains against the sky.
    MeanColour sky = Mean(image, 320, 480);
    MeanColour water = Mean(image, 86, 95);
    MeanColour land = Mean(image, 110, 170);
    // A clear midday sky: blue well above red and green.
    EXPECT_GT(sky.b, sky.r + 40) << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(sky.b, sky.g + 20) << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(water.b, water.g + 3) << water.r << " " << water.g << " " << water.b;
    EXPECT_GT(water.b, water.r + 20) << water.r << " " << water.g << " " << water.b;
    EXPECT_GT(land.g, land.b + 8) << land.r << " " << land.g << " " << land.b;
    EXPECT_GT(land.g, land.r + 5) << land.r << " " << land.g << " " << land.b;

    // The info bar: (0.9, 0.9, 1.0) at 0.8 over the scene, away from the text.
    const unsigned char* bar = image.At(20, 70);
    EXPECT_GE(bar[0], 200);
    EXPECT_GE(bar[2], 235);
    // Frame-rate text: black, right-aligned 10 pixels from the right edge, baseline 10 up.
    int black = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 520; x < 640; ++x)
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
        {"HALVANE_POST_COMMAND=" + std::to_string(kIdAppExit), "HALVANE_POST_COMMAND_FRAME=3"}, 120);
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
            "HALVANE_SCREENSHOT=" + shot, "HALVANE_SCREENSHOT_FRAME=12"},
        120, shot);
    ASSERT_FALSE(result.timedOut) << result.output;
    // Closing the window under the box ends the program normally.
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;

    Image window;
    ASSERT_TRUE(ReadPpm(shot, window));
    ASSERT_EQ(window.height, FrameLayout::WindowHeightForView(240));
    ExpectMenuAndStatusBars(window);
    Image view = window.Rows(FrameLayout::kMenuBarHeight, 240);
    // The scene's last picture, dimmed, behind the box: still sky at the top.
    MeanColour sky = Mean(view, 230, 240);
    EXPECT_GT(sky.b, sky.r + 25) << sky.r << " " << sky.g << " " << sky.b;
    // The box in the middle: light and colourless, with its line of text.
    const unsigned char* centre = view.At(160, 120);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(std::abs(centre[2] - centre[0]), 12);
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
    EXPECT_NE(result.output.find("Couldn't initialize Welkara; please make sure you have the latest drivers installed "
                                 "from your 3D graphics card's manufacturer."),
        std::string::npos)
        << result.output;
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

TEST_F(HalvaneProgram, ResourceFolderNamesIgnoreCase)
{
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/sky", (run.Path() + "resources").c_str()), 0);
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/ocean", (run.Path() + "marovaresources").c_str()), 0);
    RunResult result = Run({"N:3", "W:320", "H:240"}, {});
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(HalvaneProgram, FatalSignalWritesCrashReportAndEndsBySignal)
{
    LinkResources();
    RunResult result = Run({"W:320", "H:240"}, {"HALVANE_CRASH_AFTER_FRAMES=3"});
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
