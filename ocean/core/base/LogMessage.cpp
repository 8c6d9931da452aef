/*
 * Turns each message into one prefixed line and hands it to the outputs the configuration switches
 * on, and turns a stream's state into a pass or fail result.
 */
#include "LogMessage.h"

#include <Marova/Configuration.h>
#include <Marova/Stream.h>

#include <HalvanePlatform/DebugOutput.h>

#include <cstdio>
#include <string>

namespace Marova {

void LogMessage(const char* message)
{
    if (!message) return;

    // Read per message: before the configuration loads the defaults apply,
    // so messages still reach the debugger output.
    bool debug = true, alert = false, console = false;
    Configuration::GetBool("enable-debug-messages", &debug);
    Configuration::GetBool("enable-debug-alert-messages", &alert);
    Configuration::GetBool("enable-debug-messages-to-console", &console);
    // Leaves before the text is built when no output wants it.
    if (!debug && !alert && !console) return;

    const std::string text = std::string("MAROVA: ") + message + "\n";
    if (debug || console) {
        Platform::DebugOutput(text);
        if (console) {
            std::printf("%s\n", text.c_str());
            // Flushed at once, so the line is not left in the buffer if the process ends abruptly
            // afterwards.
            std::fflush(stdout);
        }
    }
    if (alert) Platform::ShowAlert("Marova", text);
}

bool CheckError(const char* file, int line, Stream* stream)
{
    return stream ? !stream->Reserved3() : true;
}

} // namespace Marova
