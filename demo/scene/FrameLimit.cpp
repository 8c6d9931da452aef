/*
 * Counts drawn frames and ends the process once a positive limit is reached.
 */
#include "FrameLimit.h"

#include <cstdlib>

std::int32_t g_frameLimit = -1;

namespace {
std::int32_t g_frameCounter = 1;
} // namespace

void CountDrawnFrame(const std::function<void()>& beforeEnd)
{
    ++g_frameCounter;
    // With a limit of 3, the third call raises the count to 4 and exits.
    if (g_frameLimit > 0 && g_frameCounter > g_frameLimit) {
        if (beforeEnd)
            beforeEnd();
        std::exit(0);
    }
}

std::int32_t FrameCounter()
{
    return g_frameCounter;
}
