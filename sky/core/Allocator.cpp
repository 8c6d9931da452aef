#include <Welkara/Allocator.h>

#include <HalvanePlatform/Heap.h>

#include <new>

namespace Welkara {

Allocator::~Allocator() = default;

void* Allocator::Allocate(std::size_t bytes)
{
    return Platform::HeapAllocate(bytes);
}

void Allocator::Free(void* block)
{
    Platform::HeapFree(block);
}

Allocator* GetDefaultAllocator()
{
    // Built in place and never destroyed: the configuration holder and other
    // static objects free their blocks from their destructors at exit, which
    // may run after a function-local static would have been torn down.
    alignas(Allocator) static unsigned char storage[sizeof(Allocator)];
    static Allocator* const instance = new (storage) Allocator();
    return instance;
}

} // namespace Welkara
