#pragma once
// Monotonic clocks.
#include <cstdint>

namespace Platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like a tick counter.
std::uint32_t MillisecondTicks() noexcept;

// High-resolution counter and its ticks per second.
std::int64_t PerformanceCounter() noexcept;
std::int64_t PerformanceFrequency() noexcept;

// Wall-clock seconds since the Unix epoch.
std::int64_t SecondsSinceEpoch() noexcept;

} // namespace Platform
