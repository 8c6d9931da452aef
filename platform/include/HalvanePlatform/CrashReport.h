#pragma once
// Crash report on fatal signals. Linux has no minidump writer: on SIGSEGV,
// SIGBUS, SIGFPE, SIGILL or SIGABRT the handler writes a text report (signal,
// fault address, registers, a symbolised backtrace of the faulting thread, the
// process's threads and its memory map) to the report file, prints the result
// on standard output and the alert text on standard error, then restores the
// default action and raises the signal again so the process ends by it.
//
// Everything the handler needs is prepared when it is installed; the handler
// itself uses only async-signal-safe calls (open, write, read, close) and
// fixed buffers, never the heap.

namespace Platform {

// Installs the handler for the whole process (and an alternate signal stack on
// the calling thread, so a stack overflow there is reported too). reportPath is
// opened when a crash happens, so a relative path is taken from the current
// folder of that moment; an existing file is replaced. alertText (may be empty)
// is written to standard error after the report. Installing again replaces
// both texts. False when either text is too long for the prepared buffers or a
// handler could not be installed.
bool InstallCrashReport(const char* reportPath, const char* alertText);

} // namespace Platform
