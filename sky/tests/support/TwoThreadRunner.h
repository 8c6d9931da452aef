#pragma once
// A host's job runner for tests: it runs each set of jobs on two threads of
// its own, taking the jobs in turn, and notes the sets' sizes.
#include <Welkara/JobRunner.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace WelkaraTest {

class TwoThreadRunner : public Welkara::JobRunner {
public:
    void RunJobs(std::size_t count, Jobs& jobs) noexcept override
    {
        sets.push_back(count);
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < count; i = next++) jobs.Run(i);
        };
        std::thread first(work), second(work);
        first.join();
        second.join();
    }

    std::vector<std::size_t> sets;
};

} // namespace WelkaraTest
