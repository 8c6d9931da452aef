/*
 * Starts the built program as a child process on a private Xvfb display and gathers how it ended
 * and what it printed. The suite's set-up starts one server and learns its display number through
 * a pipe; Start needs that number for the child's DISPLAY. LinkResources fills the run folder
 * beforehand, Start forks and executes, and Wait polls until the child is gone. The image helpers
 * then read a PPM picture and measure its colours.
 */
#include "support/ProgramRun.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t ProgramTest::s_xvfb = 0;
std::string ProgramTest::s_display;

Image Image::Rows(int top, int rows) const
{
    Image part;
    part.width = width;
    part.height = rows;
    // Three bytes a pixel: with a width of 4, row 2 begins at byte 24. The range is not checked,
    // so top + rows must stay within the height.
    auto begin = rgb.begin() + static_cast<std::ptrdiff_t>(top) * width * 3;
    part.rgb.assign(begin, begin + static_cast<std::ptrdiff_t>(rows) * width * 3);
    return part;
}

MeanColour Mean(const Image& image, int y0, int y1, int x0, int x1)
{
    if (x1 == 0)
        x1 = image.width;
    MeanColour mean;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count) {
            const unsigned char* pixel = image.At(x, y);
            mean.r += pixel[0];
            mean.g += pixel[1];
            mean.b += pixel[2];
        }
    // An empty area leaves the mean at zero instead of dividing by zero.
    if (count > 0) {
        mean.r /= count;
        mean.g /= count;
        mean.b /= count;
    }
    return mean;
}

int DarkPixels(const Image& image, int y0, int y1, int x0, int x1)
{
    int dark = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // At counts rows from the bottom while y counts from the top, so the row is turned
            // over: in a picture 100 high, y = 0 asks for 99.
            const unsigned char* pixel = image.At(x, image.height - 1 - y);
            dark += pixel[0] < 90 && pixel[1] < 90 && pixel[2] < 90;
        }
    return dark;
}

bool ReadPpm(const std::string& path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    // Takes the single whitespace byte that ends the header; without this the pixels would be read
    // one byte late.
    in.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0)
        return false;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    // A file cut short gives fewer bytes than the header promises and is refused.
    return in.gcount() == static_cast<std::streamsize>(image.rgb.size());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ProgramTest::SetUpTestSuite()
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    s_xvfb = fork();
    ASSERT_GE(s_xvfb, 0);
    if (s_xvfb == 0) {
        // Gone with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(pipeEnds[0]);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        std::string fd = std::to_string(pipeEnds[1]);
        // The pipe's write end stays open across exec, and Xvfb writes its display number and a
        // newline there once it has chosen one.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must give up its own write end, or the read below would never see the end of the
    // pipe when Xvfb dies without an answer.
    close(pipeEnds[1]);
    std::string number;
    char c;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    s_display = ":" + number;
}

void ProgramTest::TearDownTestSuite()
{
    // Zero or a negative pid must not reach kill, where it would mean a whole process group or
    // every process that may be signalled.
    if (s_xvfb > 0) {
        kill(s_xvfb, SIGTERM);
        waitpid(s_xvfb, nullptr, 0);
        s_xvfb = 0;
    }
}

void ProgramTest::LinkResources() const
{
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/sky", (run.Path() + "Resources").c_str()), 0);
    ASSERT_EQ(symlink(HALVANE_STAGED_RESOURCES "/ocean", (run.Path() + "MarovaResources").c_str()), 0);
    ASSERT_EQ(symlink(HALVANE_DEMO_DATA "/terrain-olympic", (run.Path() + "terrain-olympic").c_str()), 0);
    ASSERT_EQ(symlink(HALVANE_DEMO_DATA "/DemoResources", (run.Path() + "DemoResources").c_str()), 0);
}

pid_t ProgramTest::Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) const
{
    const std::string outputPath = run.Path() + "output.txt";
    pid_t child = fork();
    if (child == 0) {
        // This setting survives execv, so the program cannot outlive the test either.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(run.Path().c_str()) != 0)
            _exit(126);
        int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        setenv("DISPLAY", s_display.c_str(), 1);
        setenv("HALVANE_ALERTS_TO_STDERR", "1", 1);
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's GLX driver is unloaded as the program ends, and what it keeps
        // for the process is then reported from an unknown module, which no
        // suppression can name: the scenes' leaks are checked in process.
        const char* options = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
#endif
        // Applied last, so a test's assignment can replace the values set above. putenv keeps the
        // pointer, which is fine here: the child has its own copy of the strings until execv.
        for (const std::string& assignment : environment)
            putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> argv{const_cast<char*>(HALVANE_PROGRAM)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(HALVANE_PROGRAM, argv.data());
        _exit(127);
    }
    return child;
}

RunResult ProgramTest::Wait(pid_t child, int timeoutSeconds, const std::string& stopWhenWritten) const
{
    RunResult result;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool stopSent = false;
    // With WNOHANG, waitpid returns 0 while the child still runs, and the call that finds it ended
    // also fills in the status.
    while (waitpid(child, &status, WNOHANG) == 0) {
        struct stat written {};
        // SIGTERM is sent once; the loop then goes on waiting, still under the same deadline.
        if (!stopSent && !stopWhenWritten.empty() && stat(stopWhenWritten.c_str(), &written) == 0) {
            kill(child, SIGTERM);
            stopSent = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Blocks until the killed child is reaped, so that status is valid below and no zombie
            // remains.
            waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.exited = WIFEXITED(status);
    // An exit code of 126 can mean that the run folder could not be entered, and 127 that the
    // program could not be executed; -1 stands for an end by signal.
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.output = ReadFile(run.Path() + "output.txt");
    return result;
}
