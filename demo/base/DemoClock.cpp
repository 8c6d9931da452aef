#include "DemoClock.h"

#include <HalvanePlatform/Clock.h>

#include <utility>

namespace {
MillisecondClock g_ticks;
bool g_started = false;
std::uint32_t g_base = 0; // ticks at the first reading
}

double DemoClock()
{
    const std::uint32_t now = g_ticks ? g_ticks() : Platform::MillisecondTicks();
    if (!g_started) {
        g_started = true;
        g_base = now;
    }
    // Unsigned difference: right across the counter's wrap.
    return static_cast<std::uint32_t>(now - g_base) * 0.001;
}

void SetDemoClockSource(MillisecondClock ticks)
{
    g_ticks = std::move(ticks);
    g_started = false;
}
