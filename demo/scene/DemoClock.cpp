/*
 * Turns the platform's millisecond ticks into seconds, measured from the reading the first call
 * stores.
 */
#include "DemoClock.h"

#include <HalvanePlatform/Clock.h>

namespace {
double g_clockBase = 0.0; // seconds; 0 until the first call
}

double DemoClock()
{
    double now = Platform::MillisecondTicks() * 0.001;
    if (g_clockBase == 0.0)
        g_clockBase = now;
    return now - g_clockBase;
}
