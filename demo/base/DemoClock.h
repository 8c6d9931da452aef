#pragma once
// The scene's animation clock: seconds since its first reading. The ocean's
// draw time and the models' animations read it, so they all start at 0.
#include <cstdint>
#include <functional>

// A millisecond tick counter: the system's, or a scene's own, which a test
// may drive.
using MillisecondClock = std::function<std::uint32_t()>;

double DemoClock();
// The millisecond clock DemoClock reads from now on, restarting it at 0;
// empty: the system's tick counter.
void SetDemoClockSource(MillisecondClock ticks);
