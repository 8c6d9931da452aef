#include <HalvanePlatform/Heap.h>

#include <cstdlib>

namespace Platform {

void* HeapAllocate(std::size_t bytes) noexcept
{
    // A zero-byte request still yields a distinct block, as the Windows heap does.
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void HeapFree(void* block) noexcept
{
    std::free(block);
}

} // namespace Platform
