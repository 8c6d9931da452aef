/*
 * Keeps one process-wide log of messages behind a mutex, which Report appends to and the test
 * functions copy, search, clear or take. Readers work on a copy made under the lock, so filtering
 * and searching never hold up a reporting thread. The mutex is not recursive, so no function may
 * call another of these while holding it.
 */
#include <HalvaneD3DCommon/DebugLayer.h>
#include <HalvaneD3DTest/DebugMessages.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct Log {
    std::mutex mutex;
    std::vector<D3DTest::DebugMessage> messages;
};

// Built on first use, so a report made during static initialisation still finds a constructed log.
Log& TheLog()
{
    static Log log;
    return log;
}

std::vector<std::string> TextsOf(D3DTest::Severity severity)
{
    std::vector<std::string> texts;
    for (const auto& message : D3DTest::DebugMessages())
        if (message.severity == severity) texts.push_back(message.text);
    return texts;
}

} // namespace

namespace D3DCommon {

void Report(const char* layer, Severity severity, const std::string& text)
{
    D3DTest::Severity kept = severity == Severity::Error     ? D3DTest::Severity::Error
                             : severity == Severity::Warning ? D3DTest::Severity::Warning
                                                             : D3DTest::Severity::Info;
    {
        // The lock covers the append alone; writing to standard error happens after it is
        // released.
        std::lock_guard<std::mutex> hold(TheLog().mutex);
        TheLog().messages.push_back({kept, text});
    }
    // Info messages are kept in the log but not echoed.
    if (severity == Severity::Info) return;
    std::fprintf(stderr, "%s %s: %s\n", layer, severity == Severity::Error ? "ERROR" : "WARNING", text.c_str());
}

} // namespace D3DCommon

namespace D3DTest {

std::vector<DebugMessage> DebugMessages()
{
    std::lock_guard<std::mutex> hold(TheLog().mutex);
    return TheLog().messages;
}

std::vector<std::string> DebugErrors() { return TextsOf(Severity::Error); }

std::vector<std::string> DebugWarnings() { return TextsOf(Severity::Warning); }

bool DebugMessagesContain(const std::string& fragment)
{
    for (const auto& message : DebugMessages())
        if (message.text.find(fragment) != std::string::npos) return true;
    return false;
}

void ClearDebugMessages()
{
    std::lock_guard<std::mutex> hold(TheLog().mutex);
    TheLog().messages.clear();
}

std::vector<std::string> TakeDebugErrors()
{
    std::vector<DebugMessage> messages;
    {
        std::lock_guard<std::mutex> hold(TheLog().mutex);
        // Swapping empties the log in one locked step, so a message reported meanwhile is either
        // taken now or left for the next call. Warnings and infos go too: one warning and two
        // errors return two texts and leave nothing.
        messages.swap(TheLog().messages);
    }
    std::vector<std::string> errors;
    for (const auto& message : messages)
        if (message.severity == Severity::Error) errors.push_back(message.text);
    return errors;
}

} // namespace D3DTest
