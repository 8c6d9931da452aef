#pragma once
// Processor time of the whole process and of the calling thread. llvmpipe
// shades vertices, clips and bins on the thread that draws and rasterises on
// its worker threads: the difference between the two is the workers' share,
// which the benchmark's clock only shows as waiting in glFinish.
#include <ctime>
#include <fstream>
#include <string>

#include <dirent.h>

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

// Processor seconds of llvmpipe's rasteriser threads (named "llvmpipe-N") so
// far, from the scheduler's account of each in /proc: the fragment work alone,
// without the other threads of the process (a deck growing, the wave
// transforms). 0 where there are none.
inline double RasterizerSeconds()
{
    double seconds = 0.0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0.0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const std::string folder = std::string("/proc/self/task/") + task->d_name + "/";
        std::string name;
        std::getline(std::ifstream(folder + "comm"), name);
        if (name.rfind("llvmpipe-", 0) != 0) continue;
        // schedstat: nanoseconds on a processor, then waiting, then slices.
        double nanoseconds = 0.0;
        if (std::ifstream(folder + "schedstat") >> nanoseconds) seconds += 1e-9 * nanoseconds;
    }
    closedir(tasks);
    return seconds;
}

// Milliseconds per iteration of the drawing thread and of llvmpipe's
// rasteriser threads while the loop ran.
class DrawingTime {
public:
    DrawingTime() : thread_(ThreadSeconds()), rasterizer_(RasterizerSeconds()) {}
    double ThreadMillisecondsPer(double iterations) const
    {
        return iterations > 0 ? 1000.0 * (ThreadSeconds() - thread_) / iterations : 0.0;
    }
    double RasterizerMillisecondsPer(double iterations) const
    {
        return iterations > 0 ? 1000.0 * (RasterizerSeconds() - rasterizer_) / iterations : 0.0;
    }

private:
    double thread_;
    double rasterizer_;
};
