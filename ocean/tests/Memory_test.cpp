/*
 * Exercises the library's memory hooks from plain allocation up to the lock cells. The first tests
 * check that a failed request gives null from the allocator and from a MemObject's new, while the
 * container allocator turns the same failure into std::bad_alloc. The later ones follow a lazily
 * built payload and a scoped lock through their lifetimes. Constructor and destructor counts live
 * in globals shared between tests, so a test that reads them sets them to zero first.
 */
#include <Marova/Allocator.h>
#include <Marova/Lazy.h>
#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>

#include "base/MutexLock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <thread>
#include <vector>

using namespace Marova;

namespace {

int g_constructed = 0;
int g_destroyed = 0;

struct Small : MemObject {
    std::uint64_t value = 42;
    Small() { ++g_constructed; }
    ~Small() { ++g_destroyed; }
};

// Far beyond any heap: the allocator must fail.
struct Enormous : MemObject {
    char bytes[std::size_t(1) << 60];
    Enormous() { ++g_constructed; }
};

struct Payload {
    static int alive;
    Payload() { ++alive; }
    ~Payload() { --alive; }
    int value = 7;
};
int Payload::alive = 0;

// Has to ask from a second thread, because the mutex is re-entrant and the owning thread would get
// it again. The join makes the result final before it is read, and a successful try is undone at
// once so the caller finds the mutex free.
bool TryLockFromOtherThread(Platform::Mutex* mutex)
{
    bool locked = false;
    std::thread([&] {
        locked = mutex->TryLock();
        if (locked) mutex->Unlock();
    }).join();
    return locked;
}

} // namespace

TEST(AllocatorTest, ProcessWideInstanceIsStable)
{
    Allocator* allocator = GetAllocator();
    ASSERT_NE(allocator, nullptr);
    EXPECT_EQ(allocator, GetAllocator());
    void* block = allocator->Allocate(64);
    ASSERT_NE(block, nullptr);
    allocator->Free(block);
    allocator->Free(nullptr);
}

TEST(AllocatorTest, FailureIsNullNotException)
{
    EXPECT_EQ(GetAllocator()->Allocate(static_cast<std::size_t>(-1)), nullptr);
}

TEST(MemObjectTest, NewAndDeleteRunThroughConstructorAndDestructor)
{
    g_constructed = g_destroyed = 0;
    Small* object = new Small;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 42u);
    delete object;
    EXPECT_EQ(g_constructed, 1);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(MemObjectTest, FailedAllocationGivesNullAndSkipsConstructor)
{
    g_constructed = 0;
    Enormous* object = nullptr;
    EXPECT_NO_THROW(object = new Enormous);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(g_constructed, 0);
    delete object;  // deleting null is harmless
}

TEST(MarovaAllocatorTest, ContainersAndStringsWork)
{
    std::vector<int, MarovaAllocator<int>> numbers;
    for (int i = 0; i < 1000; ++i) numbers.push_back(i);
    EXPECT_EQ(numbers[999], 999);

    std::map<int, MarovaString, std::less<int>, MarovaAllocator<std::pair<const int, MarovaString>>> names;
    const char* text = "a long enough text to leave the small-string buffer";
    names[1] = MarovaString(text);
    EXPECT_EQ(names[1], text);
}

TEST(MarovaAllocatorTest, FailureReachesTheContainerAsBadAlloc)
{
    MarovaAllocator<double> allocator;
    // 2^61 doubles of 8 bytes come to 2^64 bytes, which wraps to 0 in a 64-bit size_t. A plain
    // multiplication would ask for an empty block, so the count itself has to be refused.
    EXPECT_THROW(allocator.allocate(std::size_t(1) << 61), std::bad_alloc);
}

TEST(LazyTest, PayloadIsBuiltOnFirstUseAndDeletedWithHolder)
{
    Payload::alive = 0;
    {
        MAROVA_LAZY<Payload> holder;
        EXPECT_FALSE(holder.IsCreated());
        EXPECT_EQ(Payload::alive, 0);
        EXPECT_EQ(holder->value, 7);
        EXPECT_TRUE(holder.IsCreated());
        // Two calls must give the same object, and the count of 1 below shows that repeated access
        // did not build a second payload.
        EXPECT_EQ(&holder.Get(), &holder.Get());
        EXPECT_EQ(Payload::alive, 1);
    }
    EXPECT_EQ(Payload::alive, 0);
}

TEST(MutexLockTest, NullCellOrNullMutexDoesNothing)
{
    { MutexLock lock(nullptr); }
    MutexCell empty;
    { MutexLock lock(&empty); }
    SUCCEED();
}

TEST(MutexLockTest, HoldsTheCellsMutexForItsScope)
{
    MutexCell* cell = CreateMutexCell();
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->mutex, nullptr);
    {
        MutexLock lock(cell);
        EXPECT_FALSE(TryLockFromOtherThread(cell->mutex));
        MutexLock again(cell);  // re-entrant on the owning thread
    }
    // The inner lock has been released as well by now; a lock count left above zero would still
    // keep the other thread out.
    EXPECT_TRUE(TryLockFromOtherThread(cell->mutex));
    DestroyMutexCell(cell);
    DestroyMutexCell(nullptr);
}
