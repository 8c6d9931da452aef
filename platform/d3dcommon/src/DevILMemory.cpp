/*
 * Supplies DevIL's allocator and records the blocks allocated on a thread while its tracking flag
 * is on. The flag is per thread but the set is shared, so one recording may run at a time.
 */
#include "DevILMemory.h"

#include <IL/il.h>

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace D3DCommon {

namespace {

// Blocks may be freed on any thread that uses DevIL, so the set has its own lock.
std::mutex g_blocksMutex;
std::unordered_set<const void*>& Tracked()
{
    static auto* blocks = new std::unordered_set<const void*>;  // outlives DevIL's frees at exit
    return *blocks;
}
thread_local bool t_tracking = false;

void* ILAPIENTRY Allocate(const ILsizei size)
{
    void* block = std::malloc(size ? size : 1);
    if (block && t_tracking) {
        std::lock_guard<std::mutex> hold(g_blocksMutex);
        Tracked().insert(block);
    }
    return block;
}

void ILAPIENTRY Free(const void* block)
{
    if (!block) return;
    {
        std::lock_guard<std::mutex> hold(g_blocksMutex);
        // Erased before the free: afterwards another thread could be given the same address and
        // record it, and this erase would drop that entry.
        Tracked().erase(block);
    }
    std::free(const_cast<void*>(block));
}

} // namespace

void RouteDevILMemory() { ilSetMemory(Allocate, Free); }

DevILAllocations::DevILAllocations() { t_tracking = true; }

DevILAllocations::~DevILAllocations()
{
    Stop();
    std::lock_guard<std::mutex> hold(g_blocksMutex);
    // Forgets the blocks without freeing them, since DevIL may still use them.
    Tracked().clear();
}

void DevILAllocations::Stop() { t_tracking = false; }

void DevILAllocations::FreeLost()
{
    Stop();
    std::lock_guard<std::mutex> hold(g_blocksMutex);
    // Calls std::free directly because Free would lock the held mutex again and change the set
    // during the loop.
    for (const void* block : Tracked()) std::free(const_cast<void*>(block));
    Tracked().clear();
}

} // namespace D3DCommon
