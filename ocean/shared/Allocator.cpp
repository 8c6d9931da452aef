/*
 * Passes both calls straight to the platform heap, the default that derived allocators build on.
 */
#include <Marova/Allocator.h>

#include <HalvanePlatform/Heap.h>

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

} // namespace Marova
