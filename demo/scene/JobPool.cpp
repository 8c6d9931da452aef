#include "JobPool.h"

#include <algorithm>
#include <exception>

JobPool::JobPool(std::size_t workers, StartThread start)
{
    start = ThreadStarter(std::move(start));
    m_workers.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            m_workers.push_back(start([this] { RunWorker(); }));
        } catch (const std::exception&) {
            // Refused (std::system_error at the thread limit, or no memory
            // for the thread): the workers that started serve.
            break;
        }
    }
}

JobPool::~JobPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

std::size_t JobPool::WorkersForThisMachine()
{
    return std::max(1u, std::thread::hardware_concurrency()) - 1;
}

void JobPool::RunJobs(std::size_t count, Jobs& jobs) noexcept
{
    std::unique_lock<std::mutex> running(m_running, std::try_to_lock);
    if (!running.owns_lock() || m_workers.empty() || count < 2) {
        for (std::size_t i = 0; i < count; ++i)
            jobs.Run(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs = &jobs;
        m_count = count;
        m_next = 0;
        ++m_set;
    }
    m_wake.notify_all();
    TakeJobs(jobs, count);
    // Every job is taken: wait for those the workers still run. A worker
    // that wakes after the set is over finds no set to take part in.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_left.wait(lock, [this] { return m_busy == 0; });
    m_jobs = nullptr;
}

void JobPool::RunWorker()
{
    std::size_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || (m_jobs && m_set != seen); });
        if (m_stopping)
            return;
        seen = m_set;
        Jobs& jobs = *m_jobs;
        const std::size_t count = m_count;
        ++m_busy;
        lock.unlock();
        TakeJobs(jobs, count);
        lock.lock();
        if (--m_busy == 0)
            m_left.notify_one();
    }
}

void JobPool::TakeJobs(Jobs& jobs, std::size_t count)
{
    for (std::size_t i = m_next++; i < count; i = m_next++)
        jobs.Run(i);
}
