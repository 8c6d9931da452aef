/*
 * Routes new and delete of derived classes to the default allocator; as operator new is noexcept,
 * a null block skips the constructor and makes the new expression null.
 */
#include <Welkara/MemObject.h>

#include <Welkara/Allocator.h>

namespace Welkara {

void* MemObject::operator new(std::size_t bytes) noexcept
{
    return GetDefaultAllocator()->Allocate(bytes);
}

void MemObject::operator delete(void* block) noexcept
{
    GetDefaultAllocator()->Free(block);
}

} // namespace Welkara
