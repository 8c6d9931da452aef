#pragma once
// The scene's animation clock: seconds since its first reading. The ocean's
// draw time and the models' animations read it, so they all start at 0.
#include <cstdint>
#include <functional>

double DemoClock();
// The millisecond clock DemoClock reads from now on (a scene's own, which a
// test may drive), restarting it at 0; empty: the system's tick counter.
void SetDemoClockSource(std::function<std::uint32_t()> ticks);
