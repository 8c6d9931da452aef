/*
 * Each action starts an external program as a child process and reports whether it exited with
 * status zero. Tool does the forking and collects the output; the other methods build its argument
 * lists. Moves, clicks, drags and typed keys are spaced by pauses, so the program being driven has
 * time to react. A caller first gets a window id from FindWindow and hands it back to the methods
 * that take a window.
 */
#include "support/XSession.h"

#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

bool XSession::Tool(const std::vector<std::string>& arguments, std::string* output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        // Set in the child only, so the test's own environment keeps its display.
        setenv("DISPLAY", display_.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; 127 makes the parent's check return false, and _exit
        // skips the exit handlers inherited from the parent.
        _exit(127);
    }
    // The parent must drop its write end, or the read loop would never see the end of the output.
    close(pipeEnds[1]);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after reading to the end, since a child blocked on a full pipe would never
    // exit.
    waitpid(child, &status, 0);
    if (output)
        *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string XSession::FindWindow(const std::string& title, int timeoutSeconds)
{
    std::string found;
    WaitFor(
        [&] {
            std::string output;
            if (!Tool({"xdotool", "search", "--name", "^" + title + "$"}, &output))
                return false;
            // The search prints one id per line and the first is taken: 123 and 456 give 123.
            found = output.substr(0, output.find('\n'));
            return !found.empty();
        },
        timeoutSeconds);
    return found;
}

bool XSession::Focus(const std::string& window)
{
    return Tool({"xdotool", "windowfocus", "--sync", window});
}

bool XSession::MoveTo(const std::string& window, int x, int y)
{
    const bool moved = Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    Pause(300);
    return moved;
}

bool XSession::Click(const std::string& window, int x, int y)
{
    if (!MoveTo(window, x, y) || !Tool({"xdotool", "mousedown", "1"}))
        return false;
    Pause(300);
    const bool released = Tool({"xdotool", "mouseup", "1"});
    Pause(300);
    return released;
}

bool XSession::Drag(const std::string& window, int x0, int y0, int x1, int y1)
{
    if (!MoveTo(window, x0, y0) || !Tool({"xdotool", "mousedown", "1"}))
        return false;
    Pause(300);
    // Multiplying before dividing lands the last step exactly on the end point: x from 10 to 110
    // goes through 35, 60, 85 and 110.
    for (int step = 1; step <= 4; ++step)
        MoveTo(window, x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4);
    const bool released = Tool({"xdotool", "mouseup", "1"});
    Pause(300);
    return released;
}

bool XSession::Key(const std::string& keys)
{
    const bool sent = Tool({"xdotool", "key", "--delay", "100", keys});
    Pause(200);
    return sent;
}

bool XSession::KeyDown(const std::string& key)
{
    return Tool({"xdotool", "keydown", key});
}

bool XSession::KeyUp(const std::string& key)
{
    return Tool({"xdotool", "keyup", key});
}

bool XSession::Type(const std::string& text)
{
    const bool sent = Tool({"xdotool", "type", "--delay", "100", text});
    Pause(200);
    return sent;
}

bool XSession::Capture(const std::string& window, Image& image)
{
    // Without a window import waits for the user to click one, for ever.
    if (window.empty())
        return false;
    const std::string path = folder_ + "capture-" + std::to_string(++captures_) + ".ppm";
    return Tool({"import", "-window", window, "-depth", "8", "ppm:" + path}) && ReadPpm(path, image);
}
