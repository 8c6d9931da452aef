/*
 * Defines the timer's destructor out of line, with the default behaviour.
 */
#include <Welkara/MillisecondTimer.h>

namespace Welkara {

MillisecondTimer::~MillisecondTimer() = default;

} // namespace Welkara
