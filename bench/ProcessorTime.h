#pragma once
// Processor time of the whole process and of the calling thread. llvmpipe
// shades vertices, clips and bins on the thread that draws and rasterises on
// its worker threads: the difference between the two is the workers' share,
// which the benchmark's clock only shows as waiting in glFinish.
#include <ctime>

inline double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Milliseconds per iteration the other threads worked while the loop ran.
class WorkerTime {
public:
    WorkerTime() : process_(ProcessSeconds()), thread_(ThreadSeconds()) {}
    double MillisecondsPer(double iterations) const
    {
        const double others = (ProcessSeconds() - process_) - (ThreadSeconds() - thread_);
        return iterations > 0 ? 1000.0 * others / iterations : 0.0;
    }

private:
    double process_;
    double thread_;
};
