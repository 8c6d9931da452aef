#pragma once
// Optional locking. An object that can lock owns a MutexCell (a small block
// holding one mutex), or a null cell pointer when its locking is off. A
// MutexLock over a null cell, or a cell without a mutex, does nothing.
// The mutex is re-entrant for the owning thread and waits have no time-out.
#include <HalvanePlatform/Mutex.h>

namespace Marova {

struct MutexCell {
    Platform::Mutex* mutex = nullptr;
};

// A cell holding a new mutex; null when memory runs out.
MutexCell* CreateMutexCell();

// Deletes the mutex and the cell; null is ignored.
void DestroyMutexCell(MutexCell* cell);

class MutexLock {
public:
    explicit MutexLock(MutexCell* cell) : mutex_(cell ? cell->mutex : nullptr)
    {
        if (mutex_) mutex_->Lock();
    }

    ~MutexLock()
    {
        if (mutex_) mutex_->Unlock();
    }

    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Platform::Mutex* mutex_;  // the mutex locked, kept in case the cell changes
};

} // namespace Marova
