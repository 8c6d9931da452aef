#pragma once
// The ocean library's one message sink. Each message becomes
// "MAROVA: <message>\n" and goes where the configuration says:
//   "enable-debug-messages" (default yes): debugger output;
//   "enable-debug-messages-to-console" (default no): debugger output and
//      standard output (followed by an empty line);
//   "enable-debug-alert-messages" (default no): a modal alert, caption "Marova".

namespace Marova {

class Stream;

// Sends one message; null is ignored.
void LogMessage(const char* message);

// Checks the graphics command stream for an error after a call made at
// file:line: true with no stream (there is nothing to check), otherwise the
// negation of the stream's Reserved3.
bool CheckError(const char* file, int line, Stream* stream = nullptr);

} // namespace Marova
