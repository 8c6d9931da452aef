#pragma once
// The test's hands and eyes on an X display: the pointer and keyboard through
// xdotool (real X input events, which the program receives as a user's), the
// window's picture through ImageMagick's import.
#include "support/ProgramRun.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

class XSession {
public:
    // Captures go into the folder (a path ending in '/').
    XSession(const std::string& display, const std::string& folder) : display_(display), folder_(folder) {}

    // The window with exactly this title, waiting up to the time for it;
    // empty when none came.
    std::string FindWindow(const std::string& title, int timeoutSeconds);
    // Gives the window the keyboard focus (no window manager does).
    bool Focus(const std::string& window);
    // Window coordinates, from its top-left corner.
    bool MoveTo(const std::string& window, int x, int y);
    // Moves there, then presses and releases the left button with pauses
    // long enough for a slow frame to see each.
    bool Click(const std::string& window, int x, int y);
    // Presses at the first point, moves to the second, releases there.
    bool Drag(const std::string& window, int x0, int y0, int x1, int y1);
    // Key names as xdotool takes them ("a", "ctrl+a", "Escape").
    bool Key(const std::string& keys);
    bool Type(const std::string& text);
    // A key held down, and let go.
    bool KeyDown(const std::string& key);
    bool KeyUp(const std::string& key);
    // The window as shown now; each capture is kept as capture-<n>.ppm.
    // False without a window.
    bool Capture(const std::string& window, Image& image);

private:
    // Runs the tool with DISPLAY set; its standard output.
    bool Tool(const std::vector<std::string>& arguments, std::string* output = nullptr);

    std::string display_;
    std::string folder_;
    int captures_ = 0;
};

// Waits up to the time for the condition, checking every 100 ms.
template <typename Condition>
bool WaitFor(Condition condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
