#pragma once
// Runs a job for each index of a range through the host's job runner, or on
// the calling thread when the host gave none, and returns once every job has
// run. The jobs must be safe to run at the same time as each other.
#include <Welkara/JobRunner.h>

#include <cstddef>

namespace Welkara {

template <typename Job>
void RunJobs(JobRunner* runner, std::size_t count, const Job& job)
{
    if (!runner) {
        for (std::size_t i = 0; i < count; ++i) job(i);
        return;
    }
    struct Indexed final : JobRunner::Jobs {
        explicit Indexed(const Job& job) : job(job) {}
        void Run(std::size_t index) override { job(index); }
        const Job& job;
    } jobs(job);
    runner->RunJobs(count, jobs);
}

} // namespace Welkara
