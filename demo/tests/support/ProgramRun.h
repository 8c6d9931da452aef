#pragma once
// The built program run whole under a virtual X server of the test
// program's own, from a run folder of the test's own, and what it shows.
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/types.h>

struct RunResult {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
    std::string output; // standard output and standard error together
};

// RGB rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int yFromBottom) const
    {
        return &rgb[(static_cast<std::size_t>(height - 1 - yFromBottom) * width + x) * 3];
    }
    // The rows [top, top + rows) counted from the top.
    Image Rows(int top, int rows) const;
};

struct MeanColour {
    double r = 0.0, g = 0.0, b = 0.0;
};

// Mean colour of the rows [y0, y1) counted from the bottom, over the columns
// [x0, x1) (all when x1 is 0).
MeanColour Mean(const Image& image, int y0, int y1, int x0 = 0, int x1 = 0);

// Dark pixels (text) in the rows [y0, y1) from the top and columns [x0, x1).
int DarkPixels(const Image& image, int y0, int y1, int x0, int x1);

// A binary PPM file (P6, 255).
bool ReadPpm(const std::string& path, Image& image);

std::string ReadFile(const std::string& path);

// The program's start takes a few seconds here (the tour's cloud decks grow
// afterwards), and longer on a loaded machine: this deadline only ends a run,
// or a wait for its first picture, that hangs.
constexpr int kRunDeadlineSeconds = 300;

class ProgramTest : public ::testing::Test {
protected:
    // One X server for the tests of this process; -displayfd picks a free display.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static const std::string& Display() { return s_display; }

    // A run folder holding the two resource folders and the terrain and
    // models, as the build's own.
    void LinkResources() const;

    // Starts the program in the run folder with the arguments and extra
    // environment assignments, alerts going to its output; its process.
    pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) const;
    // Waits for it to end. With stopWhenWritten, the program is asked to end
    // (as closing its window does) once that file has appeared: the
    // screenshot writer gives it its name only when complete.
    RunResult Wait(pid_t child, int timeoutSeconds, const std::string& stopWhenWritten = "") const;
    RunResult Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        int timeoutSeconds = kRunDeadlineSeconds, const std::string& stopWhenWritten = "") const
    {
        return Wait(Start(arguments, environment), timeoutSeconds, stopWhenWritten);
    }

    TestSupport::ScratchFolder run;

private:
    static pid_t s_xvfb;
    static std::string s_display;
};
