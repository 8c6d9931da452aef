#include "DefaultMillisecondTimer.h"

#include <HalvanePlatform/Clock.h>

#include <cstdint>

namespace Welkara {

unsigned DefaultMillisecondTimer::GetMilliseconds()
{
    // Read before the start is fixed, so the very first call gives exactly 0.
    const std::uint32_t now = Platform::MillisecondTicks();
    static const std::uint32_t start = now;
    return now - start;
}

} // namespace Welkara
