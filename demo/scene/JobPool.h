#pragma once
// The scene's threads for the sky's jobs (the relight of many clouds at
// once): workers started once, with the scene, that wait between sets of
// jobs. A set's jobs are taken in turn by the workers and the calling thread
// together, so that jobs of unequal length share out, and RunJobs returns
// once all have run. A worker that cannot start (the process's thread limit)
// is done without: with none, the calling thread runs every job.
#include "ThreadStart.h"

#include <Welkara/JobRunner.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class JobPool final : public Welkara::JobRunner {
public:
    using StartThread = ::StartThread;

    // Up to `workers` threads, each started by `start` (std::thread when
    // empty) until one cannot start.
    explicit JobPool(std::size_t workers, StartThread start = {});
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;
    // Waits for the workers to end; no set may be running.
    ~JobPool() override;

    // A set handed over while another runs (from another thread, or from
    // one of its jobs) runs on its calling thread alone.
    void RunJobs(std::size_t count, Jobs& jobs) noexcept override;
    // The workers that started.
    std::size_t Workers() const { return m_workers.size(); }

    // One worker fewer than the machine's cores: the calling thread is the last.
    static std::size_t WorkersForThisMachine();

private:
    void RunWorker();
    // Takes the set's jobs in turn until none is left.
    void TakeJobs(Jobs& jobs, std::size_t count);

    std::vector<std::thread> m_workers;
    // One set at a time.
    std::mutex m_running;
    // Guards what follows but the next job's number.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_left;
    bool m_stopping = false;
    // The set being run (null between sets), counted so that a worker takes
    // part in each at most once.
    Jobs* m_jobs = nullptr;
    std::size_t m_count = 0;
    std::size_t m_set = 0;
    // Workers taking the set's jobs now.
    std::size_t m_busy = 0;
    std::atomic<std::size_t> m_next{0};
};
