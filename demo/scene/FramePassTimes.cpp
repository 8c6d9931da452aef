/*
 * Times one pass at a time: Begin keeps a single set of start readings for End to subtract, so
 * passes must not nest.
 */
#include "FramePassTimes.h"

#include <GL/gl.h>

#include <ctime>

namespace {

double ProcessorSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

} // namespace

void FramePassTimes::Begin()
{
    glFinish();
    m_start = std::chrono::steady_clock::now();
    m_startThread = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID);
    m_startProcess = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

void FramePassTimes::End(Pass pass)
{
    glFinish();
    Times& times = m_times[pass];
    times.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    times.thread = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID) - m_startThread;
    // The process clock includes the drawing thread: 10 ms in all, 4 of them on this thread,
    // leaves 6 for the others.
    times.workers = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID) - m_startProcess - times.thread;
}
