#include "FrameLimit.h"

#include <cstdlib>

std::int32_t g_frameLimit = -1;

namespace {
std::int32_t g_frameCounter = 1;
}

void CountDrawnFrame()
{
    ++g_frameCounter;
    if (g_frameLimit > 0 && g_frameCounter > g_frameLimit)
        std::exit(0);
}

std::int32_t FrameCounter()
{
    return g_frameCounter;
}
