/*
 * Counts the entries of /proc/self/task, one per thread, the calling thread included.
 */
#include <TestSupport/ThreadCount.h>

#include <filesystem>

namespace TestSupport {

int ProcessThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

} // namespace TestSupport
