#pragma once
// The application: start-up (crash report, command line, "Please wait"
// window, main frame with the view and its scene, window size), the run loop
// and the exit status.
#include "CMainFrame.h"
#include "base/CommandMap.h"
#include "base/DiagnosticHooks.h"

#include <cstdlib>

class CHalvaneApp {
public:
    CHalvaneApp();
    CHalvaneApp(const CHalvaneApp&) = delete;
    CHalvaneApp& operator=(const CHalvaneApp&) = delete;
    ~CHalvaneApp();

    // The start-up sequence; false when the program cannot start (the reason
    // has been shown).
    bool InitInstance(int argc, const char* const* argv);

    // Runs until the window is closed; the process's exit status.
    int Run(int argc, const char* const* argv);

    // The application's commands: About and Exit.
    const CommandMap& Commands() const { return m_commands; }
    void OnAppAbout();
    // Closes the main frame, which deletes the scene before the context.
    void OnAppExit();

private:
    CommandMap m_commands;
    DiagnosticHooks m_hooks;
    CMainFrame* m_mainFrame = nullptr;
    bool m_videoStarted = false;
    // The exit status of a start that failed: 2 for a command line that asks
    // for what cannot be.
    int m_failureStatus = EXIT_FAILURE;
};
