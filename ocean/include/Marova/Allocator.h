#pragma once
// The ocean library's memory hook. Every allocation of the library (objects,
// container buffers, resource data) goes through the one process-wide
// instance, which is also handed to the FFT plug-ins so that blocks may cross
// module boundaries. This class is that default instance: it takes its blocks
// from the process heap.
#include <cstddef>

namespace Marova {

class Allocator {
public:
    constexpr Allocator() = default;
    virtual ~Allocator();

    // Uninitialised block of the given size; null on failure (never throws).
    virtual void* Allocate(std::size_t bytes);

    // Releases a block from Allocate; null is ignored.
    virtual void Free(void* block);
};

// The process-wide allocator. It is never replaced and lives until process
// exit, so it may be used from static destructors.
Allocator* GetAllocator();

} // namespace Marova
