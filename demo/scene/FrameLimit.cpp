#include "FrameLimit.h"

#include <cstdlib>

std::int32_t g_frameLimit = -1;

namespace {
std::int32_t g_frameCounter = 1;

std::function<void()>& FrameLimitStop()
{
    static std::function<void()> stop;
    return stop;
}
} // namespace

void CountDrawnFrame()
{
    ++g_frameCounter;
    if (g_frameLimit > 0 && g_frameCounter > g_frameLimit) {
        if (FrameLimitStop())
            FrameLimitStop()();
        std::exit(0);
    }
}

void SetFrameLimitStop(std::function<void()> stop)
{
    FrameLimitStop() = std::move(stop);
}

std::int32_t FrameCounter()
{
    return g_frameCounter;
}
