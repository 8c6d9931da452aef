/*
 * Routes new and delete through GetAllocator; being noexcept, a failed new yields null.
 */
#include <Marova/MemObject.h>

#include <Marova/Allocator.h>

namespace Marova {

void* MemObject::operator new(std::size_t bytes) noexcept
{
    return GetAllocator()->Allocate(bytes);
}

void MemObject::operator delete(void* block) noexcept
{
    GetAllocator()->Free(block);
}

} // namespace Marova
