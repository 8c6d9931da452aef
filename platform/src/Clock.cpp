/*
 * Serves tick counts and a performance counter from one monotonic nanosecond reading, and calendar
 * seconds from the separate wall clock.
 */
#include <HalvanePlatform/Clock.h>

#include <ctime>

namespace Platform {

namespace {

std::int64_t MonotonicNanoseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

std::uint32_t MillisecondTicks() noexcept
{
    // Truncation to 32 bits gives the tick counter's wrap at 2^32 ms.
    return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000);
}

std::int64_t PerformanceCounter() noexcept
{
    return MonotonicNanoseconds();
}

std::int64_t PerformanceFrequency() noexcept
{
    // Must match the unit of PerformanceCounter: a difference of 2500000 counts divided by this is
    // 0.0025 seconds.
    return 1000000000;
}

std::int64_t SecondsSinceEpoch() noexcept
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace Platform
