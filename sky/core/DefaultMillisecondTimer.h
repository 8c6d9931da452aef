#pragma once
// Real time in milliseconds since the first reading taken in the process
// (which is 0), whichever instance took it.
#include <Welkara/MillisecondTimer.h>

namespace Welkara {

class DefaultMillisecondTimer : public MillisecondTimer {
public:
    unsigned GetMilliseconds() override;
};

} // namespace Welkara
