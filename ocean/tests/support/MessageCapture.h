#pragma once
// Captures what the platform's debugger output and alert receive while alive.
#include <Platform/DebugOutput.h>

#include <string>
#include <utility>
#include <vector>

namespace MarovaTest {

class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<std::string> debug;
    std::vector<std::pair<std::string, std::string>> alerts;  // caption, text

    bool DebugContains(const std::string& fragment) const;

private:
    Platform::TextHook previousDebug_;
    Platform::AlertHook previousAlert_;
};

} // namespace MarovaTest
