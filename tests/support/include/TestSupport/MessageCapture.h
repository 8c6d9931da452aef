#pragma once
// Captures what the platform's debugger output and alert receive while alive,
// restoring the hooks that were there before when it goes.
#include <HalvanePlatform/DebugOutput.h>

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<std::string> debug;
    std::vector<std::pair<std::string, std::string>> alerts;  // caption, text

    // Whether some debugger output holds fragment.
    bool DebugContains(const std::string& fragment) const;
    // Whether one debugger output was exactly text, line end included.
    bool DebugHas(const std::string& text) const;
    // All debugger output in order, for failure messages.
    std::string DebugText() const;

private:
    Platform::TextHook previousDebug_;
    Platform::AlertHook previousAlert_;
};

} // namespace TestSupport
