#include <HalvanePlatform/DebugOutput.h>

#include <cstdio>
#include <mutex>
#include <utility>

namespace Platform {

namespace {

struct Hooks {
    std::mutex mutex;
    TextHook debugOutput;
    AlertHook alert;
};

Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

} // namespace

void DebugOutput(const std::string& text)
{
    TextHook hook;
    {
        std::lock_guard<std::mutex> hold(TheHooks().mutex);
        hook = TheHooks().debugOutput;
    }
    // Called outside the lock so a hook may itself write debugger output.
    if (hook) {
        hook(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void ShowAlert(const std::string& caption, const std::string& text)
{
    AlertHook hook;
    {
        std::lock_guard<std::mutex> hold(TheHooks().mutex);
        hook = TheHooks().alert;
    }
    if (hook) {
        hook(caption, text);
        return;
    }
    // This layer owns no window system: a program with one installs a hook
    // that shows a real box; otherwise the alert is written out and returns.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

TextHook SetDebugOutputHook(TextHook hook)
{
    std::lock_guard<std::mutex> hold(TheHooks().mutex);
    return std::exchange(TheHooks().debugOutput, std::move(hook));
}

AlertHook SetAlertHook(AlertHook hook)
{
    std::lock_guard<std::mutex> hold(TheHooks().mutex);
    return std::exchange(TheHooks().alert, std::move(hook));
}

} // namespace Platform
