// The scene's threads for the sky's jobs: every job of a set runs once,
// whichever workers could start (none at all at the thread limit), set after
// set; a set handed over while another runs runs on its own thread.
#include "scene/JobPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Notes which thread ran each job and how often.
class NotedJobs : public Welkara::JobRunner::Jobs {
public:
    explicit NotedJobs(std::size_t count) : runs(count, 0) {}
    void Run(std::size_t index) override
    {
        ++runs[index]; // each index is a job's own
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    }

    std::vector<int> runs;
    std::mutex mutex;
    std::set<std::thread::id> threads;
};

// Starts threads as std::thread does until `allowed` have started, then
// refuses as at the process's thread limit.
JobPool::StartThread RefusedAfter(int allowed)
{
    return [allowed, started = 0](std::function<void()> run) mutable {
        if (started == allowed)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        ++started;
        return std::thread(std::move(run));
    };
}

TEST(JobPool, EveryJobRunsOnceWhicheverWorkersCouldStart)
{
    for (const int allowed : {0, 1, 3, 7}) {
        SCOPED_TRACE(allowed);
        JobPool pool(7, RefusedAfter(allowed));
        EXPECT_EQ(pool.Workers(), static_cast<std::size_t>(allowed));
        for (const std::size_t count : {0u, 1u, 2u, 1500u}) {
            NotedJobs jobs(count);
            pool.RunJobs(count, jobs);
            EXPECT_EQ(jobs.runs, std::vector<int>(count, 1)) << count << " jobs";
            EXPECT_LE(jobs.threads.size(), static_cast<std::size_t>(allowed) + 1) << count << " jobs";
            if (allowed == 0 && count > 0) {
                EXPECT_EQ(jobs.threads, std::set<std::thread::id>{std::this_thread::get_id()});
            }
        }
    }
}

TEST(JobPool, SetAfterSetEachJobRunsOnceAndItsResultIsThereOnReturn)
{
    // Short sets one after another: a worker that wakes late must neither
    // miss a set's end nor run a job of the set before again.
    JobPool pool(3);
    ASSERT_EQ(pool.Workers(), 3u);
    class Squares : public Welkara::JobRunner::Jobs {
    public:
        void Run(std::size_t index) override { values[index] = static_cast<int>(index * index); }
        std::vector<int> values;
    } squares;
    for (std::size_t set = 0; set < 2000; ++set) {
        const std::size_t count = 2 + set % 37;
        squares.values.assign(count, -1);
        pool.RunJobs(count, squares);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(squares.values[i], static_cast<int>(i * i)) << "set " << set << " job " << i;
    }
}

TEST(JobPool, ASetHandedOverWhileAnotherRunsRunsOnItsCallingThread)
{
    JobPool pool(3);
    class Outer : public Welkara::JobRunner::Jobs {
    public:
        explicit Outer(JobPool& pool) : pool(pool)
        {
            for (auto& jobs : inner)
                jobs = std::make_unique<NotedJobs>(16);
        }
        void Run(std::size_t index) override
        {
            pool.RunJobs(16, *inner[index]);
            callers[index] = std::this_thread::get_id();
        }
        JobPool& pool;
        std::unique_ptr<NotedJobs> inner[8];
        std::thread::id callers[8];
    } outer(pool);
    pool.RunJobs(8, outer);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(outer.inner[i]->runs, std::vector<int>(16, 1)) << i;
        EXPECT_EQ(outer.inner[i]->threads, std::set<std::thread::id>{outer.callers[i]}) << i;
    }
}

} // namespace
