#pragma once
// Times its own scope and hands the seconds to the profiler under its name.
// Costs one flag test when profiling is off.
#include <Welkara/WelkaraAllocator.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Welkara {

class ScopedTimer {
public:
    // The name is kept by pointer, not copied: it must outlive the timer, as
    // string literals do (they pick this constructor).
    explicit ScopedTimer(const char* name);
    // The name is copied, and only while profiling is on.
    explicit ScopedTimer(const std::string& name);
    ~ScopedTimer();
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    void Start();

    std::int64_t start_ = 0;
    std::int64_t frequency_ = 0;  // zero: not timing
    const char* name_ = nullptr;
    std::size_t nameLength_ = 0;
    WkString copiedName_;
};

} // namespace Welkara
