#pragma once
// The debugger output channel and the alert box. On Linux debugger output goes
// to standard error; an alert goes to standard error too when there is no
// display to show it on. Tests install hooks to capture both.
#include <functional>
#include <string>

namespace Platform {

using TextHook = std::function<void(const std::string& text)>;

// Writes text as given (no newline added).
void DebugOutput(const std::string& text);

// Shows a modal alert with a caption; returns when the user has closed it.
// This layer owns no window system: without a hook the alert is written to
// standard error as "caption: text" and returns at once.
void ShowAlert(const std::string& caption, const std::string& text);

// Replace the sink (an empty hook restores the default). Returns the previous hook.
TextHook SetDebugOutputHook(TextHook hook);
using AlertHook = std::function<void(const std::string& caption, const std::string& text)>;
AlertHook SetAlertHook(AlertHook hook);

} // namespace Platform
