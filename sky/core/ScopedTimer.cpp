/*
 * Measures the lifetime of a timer object: the constructor takes one counter reading, the
 * destructor a second, and the difference divided by the frequency goes to the profiler as
 * seconds.
 */
#include "ScopedTimer.h"

#include "Profiler.h"

#include <HalvanePlatform/Clock.h>

#include <cstring>

namespace Welkara {

ScopedTimer::ScopedTimer(const char* name)
{
    if (!Profiler::ReadEnabledFlag()) return;
    name_ = name;
    nameLength_ = std::strlen(name);
    Start();
}

ScopedTimer::ScopedTimer(const std::string& name)
{
    if (!Profiler::ReadEnabledFlag()) return;
    copiedName_.assign(name.c_str(), name.size());
    name_ = copiedName_.c_str();
    nameLength_ = copiedName_.size();
    Start();
}

// Setting a nonzero frequency_ is what marks the timer as running for the destructor.
void ScopedTimer::Start()
{
    frequency_ = Platform::PerformanceFrequency();
    start_ = Platform::PerformanceCounter();
}

ScopedTimer::~ScopedTimer()
{
    // The flag is read once per process, so a timer that started knows it is on.
    if (frequency_ == 0) return;
    // Read first, so that looking up the profiler and building the name are not measured.
    const std::int64_t end = Platform::PerformanceCounter();
    if (Profiler* profiler = Profiler::Get())
        profiler->AddSample(std::string(name_, nameLength_),
                            static_cast<double>(end - start_) / static_cast<double>(frequency_));
}

} // namespace Welkara
