#include <Marova/Allocator.h>

#include <HalvanePlatform/Heap.h>

#include <new>

namespace Marova {

Allocator::~Allocator() = default;

void* Allocator::Allocate(std::size_t bytes)
{
    return Platform::HeapAllocate(bytes);
}

void Allocator::Free(void* block)
{
    Platform::HeapFree(block);
}

Allocator* GetAllocator()
{
    // Built in place and never destroyed, so objects freed by static
    // destructors at exit still find it.
    alignas(Allocator) static unsigned char storage[sizeof(Allocator)];
    static Allocator* const instance = new (storage) Allocator();
    return instance;
}

} // namespace Marova
