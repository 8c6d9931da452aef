#pragma once
// Switches read from the environment for unattended runs and tests:
//   HALVANE_SCREENSHOT=<file>       a shown picture of the whole window is saved there as a binary
//   HALVANE_SCREENSHOT_FRAME=<n>    PPM: the n-th (counted from 1; default 1)
//   HALVANE_POST_COMMAND=<id>       the command is posted to the frame, as a menu click posts it,
//   HALVANE_POST_COMMAND_FRAME=<n>  after the n-th shown picture (default 1)
//   HALVANE_CRASH_AFTER_FRAMES=<n>  after n drawn frames the program makes an invalid memory access,
//                                   to check the crash report
//   HALVANE_ALERTS_TO_STDERR=1      alerts go to standard error only, never to a modal box
#include <string>

struct DiagnosticHooks {
    std::string screenshotPath;
    int screenshotFrame = 1;
    int postCommand = 0; // 0: none
    int postCommandFrame = 1;
    int crashAfterFrames = 0; // 0: never
    bool alertsToStderr = false;

    static DiagnosticHooks FromEnvironment();
};

// Writes the back buffer of the current context (width x height) as a binary PPM. The file
// appears under its name only once complete (written as <path>.part, then renamed).
bool SaveBackBuffer(const std::string& path, int width, int height);

// The invalid memory access of HALVANE_CRASH_AFTER_FRAMES.
void CrashOnPurpose();
