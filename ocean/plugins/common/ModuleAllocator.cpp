#include "ModuleAllocator.h"

#include <new>

namespace Marova {

namespace {

// The module's own allocator over the process heap. Built in place and never
// destroyed, so objects freed by static destructors still find it.
Allocator* ProcessHeap()
{
    alignas(Allocator) static unsigned char storage[sizeof(Allocator)];
    static Allocator* const instance = new (storage) Allocator();
    return instance;
}

// Module-wide and unguarded: factories are called from one thread.
Allocator* g_kept = nullptr;

} // namespace

Allocator* GetAllocator()
{
    return g_kept ? g_kept : ProcessHeap();
}

namespace Plugin {

void KeepAllocator(Allocator* allocator)
{
    g_kept = allocator ? allocator : ProcessHeap();
}

} // namespace Plugin

} // namespace Marova
