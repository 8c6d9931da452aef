#pragma once
// A small frame profiler: named timers accumulate seconds, and Report prints
// their averages to standard output at most every five seconds while
// "enable-profiling" is on.
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>
#include <string>
#include <utility>

namespace Welkara {

class Profiler : public MemObject {
public:
    // The singleton, made on first use (null only when memory ran out).
    static Profiler* Get();

    // Frees the singleton; the next Get makes a new one.
    static void Shutdown();

    // Adds one sample of the given length to the named entry.
    void AddSample(const std::string& name, double seconds);

    // Prints and resets the averages when profiling is on and more than the
    // report interval has passed since the last report.
    void Report();
    void Report(std::uint32_t nowMilliseconds);

    // Whether "enable-profiling" was on when the first timer asked; false until then.
    static bool IsEnabled();

    // Reads "enable-profiling" once per process (later calls reuse the answer).
    static bool ReadEnabledFlag();

private:
    Profiler() = default;

    int reportIntervalMs_ = 5000;
    std::uint32_t lastReportMs_ = 0;
    WkMap<WkString, std::pair<double, int>> entries_;   // name -> (sum of seconds, sample count)
};

} // namespace Welkara
