#pragma once
// Switches read from the environment for unattended runs and tests:
//   HALVANE_SCREENSHOT=<file>       a shown picture of the whole window is saved there (see
//   HALVANE_SCREENSHOT_FRAME=<n>    SaveImage for the format): the n-th (counted from 1; default 1)
//   HALVANE_POST_COMMAND=<id>       the command is posted to the frame, as a menu click posts it,
//   HALVANE_POST_COMMAND_FRAME=<n>  after the n-th shown picture (default 1)
//   HALVANE_CRASH_AFTER_FRAMES=<n>  after n drawn frames the program makes an invalid memory access,
//                                   to check the crash report
//   HALVANE_ALERTS_TO_STDERR=1      alerts go to standard error only, never to a modal box
//   HALVANE_CONTROL_MAP=<file>      after each shown picture the controls of the open modal box
//                                   are listed there (ControlMap::Text), rewritten when they change
//   HALVANE_DECKS=<names>           only the cloud decks named (DeckChoice) are made, so a run
//                                   grows no deck it does not look at; empty: none
//   HALVANE_INTERACTIVE=1           the scene starts in interactive mode, as the eye button puts
//                                   it there, and the tour's decks are never grown
//   HALVANE_FRAME_CLOCK=<ms>        the scene's clock stands still between frames and moves ms
//                                   on before each, so what a picture shows does not hang on how
//                                   fast frames come; 0 (default): real time
// An empty value counts as none. A value that is not taken (no whole number, out of range, an
// unknown command id) keeps the default and is named in one of notices.
#include <string>
#include <vector>

struct DiagnosticHooks {
    std::string screenshotPath;
    int screenshotFrame = 1;
    int postCommand = 0; // 0: none
    int postCommandFrame = 1;
    int crashAfterFrames = 0; // 0: never
    bool alertsToStderr = false;
    std::string controlMapPath;
    bool decksGiven = false;
    std::string decks;
    bool startInteractive = false;
    int frameClockMs = 0; // 0: real time
    // One line for each value not taken, "Halvane: " first, naming the
    // variable, its value and what the program does instead.
    std::vector<std::string> notices;

    static DiagnosticHooks FromEnvironment();
    // Lines naming the picture to save or to post after that the frame limit
    // (N:, drawn frames; 0 or less: none) ends the run before; empty when
    // each comes.
    std::vector<std::string> FrameLimitNotices(int frameLimit) const;
};

// Writes RGB rows (bottom row first, as OpenGL reads them) in the format the file name's
// extension asks for, in any case: PNG for ".png", BMP for ".bmp", TGA for ".tga", JPEG for
// ".jpg" and ".jpeg", binary PPM for any other name. The file appears under its name only once
// complete (written as <path>.part, then renamed). On failure, why (when given) says what went
// wrong.
bool SaveImage(const std::string& path, const unsigned char* rgbBottomUp, int width, int height,
    std::string* why = nullptr);

// The back buffer of the current context (width x height), through SaveImage.
bool SaveBackBuffer(const std::string& path, int width, int height, std::string* why = nullptr);

// The invalid memory access of HALVANE_CRASH_AFTER_FRAMES.
void CrashOnPurpose();
