/*
 * Accumulates timing samples by name and prints their averages. ReadEnabledFlag has to run before
 * Report can print, since IsEnabled looks only at the cached answer and takes an unread flag as
 * off. Samples are added whatever the flag says.
 */
#include "Profiler.h"

#include <Welkara/Extension/Configuration.h>

#include <HalvanePlatform/Clock.h>

#include <cstdio>
#include <new>

namespace Welkara {

namespace {

Profiler* g_profiler = nullptr;

// Unread is kept apart from Off so that a negative answer is cached too.
enum class Switch { Unread, Off, On };
Switch g_enabled = Switch::Unread;

const char* const kRule = "======================================";   // 38 of them

} // namespace

Profiler* Profiler::Get()
{
    if (!g_profiler) g_profiler = new Profiler();
    return g_profiler;
}

void Profiler::Shutdown()
{
    delete g_profiler;
    g_profiler = nullptr;
}

bool Profiler::IsEnabled()
{
    return g_enabled == Switch::On;
}

bool Profiler::ReadEnabledFlag()
{
    if (g_enabled == Switch::Unread) {
        bool enabled = false;
        Configuration::GetBool("enable-profiling", enabled);
        g_enabled = enabled ? Switch::On : Switch::Off;
    }
    return g_enabled == Switch::On;
}

void Profiler::AddSample(const std::string& name, double seconds)
{
    // A missing entry is created as (0.0, 0), so the first sample needs no special case.
    std::pair<double, int>& entry = entries_[WkString(name.c_str(), name.size())];
    entry.first += seconds;
    entry.second += 1;
}

void Profiler::Report()
{
    Report(Platform::MillisecondTicks());
}

void Profiler::Report(std::uint32_t nowMilliseconds)
{
    if (!IsEnabled()) return;
    // Unsigned subtraction survives the wrap of the tick counter: last 4294967000 and now 5000
    // give 5296, which is past 5000.
    if (nowMilliseconds - lastReportMs_ <= static_cast<std::uint32_t>(reportIntervalMs_)) return;

    std::printf("%s\n", kRule);
    for (auto& [name, entry] : entries_) {
        // An entry without samples since the last report shows 0.
        const double average = entry.second > 0 ? entry.first / entry.second * 1000.0 : 0.0;
        // Two samples totalling 0.03 s print as 15.00000 ms.
        std::printf("%20s: %5.5f ms\n", name.c_str(), average);
        entry = {0.0, 0};
    }
    std::printf("%s\n", kRule);
    lastReportMs_ = nowMilliseconds;
}

} // namespace Welkara
