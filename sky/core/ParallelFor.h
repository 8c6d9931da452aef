#pragma once
// Runs a job for each index of a range on the calling thread and a few
// threads of its own, taking indices in turn so that jobs of unequal length
// share out, and returns once every job has run. The jobs must be safe to run
// at the same time as each other.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace Welkara {

template <typename Job>
void ParallelFor(std::size_t count, std::size_t leastPerThread, const Job& job)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min(cores, count / std::max<std::size_t>(leastPerThread, 1));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) job(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
}

} // namespace Welkara
