#pragma once
// Times its own scope and hands the seconds to the profiler under its name.
// Costs one flag test when profiling is off.
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>
#include <string>

namespace Welkara {

class ScopedTimer {
public:
    explicit ScopedTimer(const std::string& name);
    ~ScopedTimer();
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
    std::int64_t frequency_ = 0;
    WkString name_;
};

} // namespace Welkara
