#pragma once
// What a host implements to lend the sky threads of its own: the library
// starts none. Where a pass has much work that splits into independent jobs
// (a lighting pass that relights many cumulus clouds, one job a cloud), it
// hands them to the runner the host gave Atmosphere::SetJobRunner; without
// one, every job runs on the thread that draws.

#include <cstddef>

namespace Welkara {

class JobRunner {
public:
    // Jobs numbered from 0. A job reads and writes only what is its own, so
    // the jobs of one set may run at the same time, on any threads and in
    // any order. A job does not throw.
    class Jobs {
    public:
        virtual void Run(std::size_t index) = 0;

    protected:
        ~Jobs() = default;
    };

    virtual ~JobRunner() = default;
    // Called on the thread that draws, inside a pass: runs each of the jobs
    // 0 .. count - 1 once and returns when all have run. The calling thread
    // may take part; a job no other thread can take (a worker that could not
    // start) runs on it. Nothing may throw out of here.
    virtual void RunJobs(std::size_t count, Jobs& jobs) noexcept = 0;
};

} // namespace Welkara
