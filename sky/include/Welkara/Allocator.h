#pragma once
// The sky library's memory hook. Objects, container buffers and resource data
// of the library all come from the one process-wide instance, which is also
// handed to the renderer back-end module so that blocks may cross the module
// boundary. This class is that instance: it takes its blocks from the process
// heap.
#include <cstddef>

namespace Welkara {

class Allocator {
public:
    constexpr Allocator() = default;
    virtual ~Allocator();

    // Uninitialised block of the given size; null on failure (never throws).
    virtual void* Allocate(std::size_t bytes);

    // Releases a block from Allocate; null is ignored.
    virtual void Free(void* block);
};

// The process-wide allocator, made on first use. It cannot be replaced and
// lives until the process ends, so static destructors may still free through
// it.
Allocator* GetDefaultAllocator();

} // namespace Welkara
