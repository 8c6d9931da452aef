#include <HalvanePlatform/Heap.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

void HeapGiveBack() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace Platform
