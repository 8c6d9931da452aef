#pragma once
// A mutex with the semantics the libraries were designed around: the owning
// thread may lock it again (each lock needs its own unlock), and waits have no
// time-out.
#include <mutex>

namespace Platform {

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_.lock(); }
    bool TryLock() { return m_.try_lock(); }
    void Unlock() { m_.unlock(); }

private:
    std::recursive_mutex m_;
};

// Scoped hold on a Mutex that may be absent (null means "locking is off").
class ScopedLock {
public:
    explicit ScopedLock(Mutex* m) : m_(m) { if (m_) m_->Lock(); }
    ~ScopedLock() { if (m_) m_->Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex* m_;
};

} // namespace Platform
