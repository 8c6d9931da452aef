#pragma once
// The clock the sky's simulated time runs on. The library's own runs in real
// time; an application may install one of its own (to speed time up, or to
// follow its simulation clock). Readings wrap at 2^32 milliseconds.

namespace Welkara {

class MillisecondTimer {
public:
    virtual ~MillisecondTimer();
    virtual unsigned GetMilliseconds() = 0;
};

} // namespace Welkara
