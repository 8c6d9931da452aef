/*
 * Checks that Mutex can be locked again by its owner, keeps other threads out until the last
 * unlock, and is released by ScopedLock at the end of its scope.
 */
#include <HalvanePlatform/Mutex.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using Platform::Mutex;
using Platform::ScopedLock;

namespace {

// Whether a thread other than the caller could take the mutex right now.
bool FreeForOtherThread(Mutex& mutex)
{
    bool taken = false;
    // The owner's own TryLock would succeed, so the question is put from another thread. The join
    // makes it safe to read the plain bool afterwards.
    std::thread other([&] {
        taken = mutex.TryLock();
        if (taken)
            mutex.Unlock();
    });
    other.join();
    return taken;
}

} // namespace

TEST(Mutex, OwnerLocksAgainAndEachLockNeedsItsUnlock)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // This is the third lock held by this thread; the two unlocks below leave one, so others are
    // still kept out.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(FreeForOtherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(Mutex, AnotherThreadWaitsUntilReleased)
{
    Mutex mutex;
    std::atomic<bool> entered{false};
    mutex.Lock();
    std::thread waiter([&] {
        mutex.Lock();
        entered = true;
        mutex.Unlock();
    });
    // Gives the waiter time to reach its Lock; a slow start cannot make the check below fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(entered);
}

TEST(ScopedLock, HoldsForItsScopeAndNullMeansNoLocking)
{
    Mutex mutex;
    {
        ScopedLock hold(&mutex);
        {
            ScopedLock again(&mutex);
        }
        // The inner ScopedLock gave back only its own lock, so the outer one still holds the
        // mutex.
        EXPECT_FALSE(FreeForOtherThread(mutex));
        ScopedLock none(nullptr);
    }
    EXPECT_TRUE(FreeForOtherThread(mutex));
}
