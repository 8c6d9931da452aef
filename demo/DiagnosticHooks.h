#pragma once
// Switches read from the environment for unattended runs and tests:
//   HALVANE_SCREENSHOT=<file>       a drawn frame is saved there as a binary PPM: the one given by
//   HALVANE_SCREENSHOT_FRAME=<n>    (counted from 1; default 1)
//   HALVANE_CRASH_AFTER_FRAMES=<n>  after n drawn frames the program makes an invalid memory access,
//                                   to check the crash report
//   HALVANE_ALERTS_TO_STDERR=1      alerts go to standard error only, never to a modal box
#include <string>

struct DiagnosticHooks {
    std::string screenshotPath;
    int screenshotFrame = 1;
    int crashAfterFrames = 0; // 0: never
    bool alertsToStderr = false;

    static DiagnosticHooks FromEnvironment();
};

// Writes the back buffer of the current context (width x height) as a binary PPM.
bool SaveBackBuffer(const std::string& path, int width, int height);

// The invalid memory access of HALVANE_CRASH_AFTER_FRAMES.
void CrashOnPurpose();
