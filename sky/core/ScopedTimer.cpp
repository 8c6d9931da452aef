#include <Welkara/ScopedTimer.h>

#include <Welkara/Profiler.h>

#include <Platform/Clock.h>

namespace Welkara {

ScopedTimer::ScopedTimer(const std::string& name)
{
    if (!Profiler::ReadEnabledFlag()) return;
    name_.assign(name.c_str(), name.size());
    frequency_ = Platform::PerformanceFrequency();
    start_ = Platform::PerformanceCounter();
}

ScopedTimer::~ScopedTimer()
{
    if (!Profiler::IsEnabled() || frequency_ == 0) return;
    end_ = Platform::PerformanceCounter();
    if (Profiler* profiler = Profiler::Get())
        profiler->AddSample(std::string(name_.c_str(), name_.size()),
                            static_cast<double>(end_ - start_) / static_cast<double>(frequency_));
}

} // namespace Welkara
