#pragma once
// Base of the ocean library's classes: their new and delete go through the
// library allocator. new returns null when the allocator fails (it never
// throws); the constructor then does not run, so creators test the result.
// Both are inline, as the containers' allocator is (MarovaAllocator.h): each
// module that builds them (the library, an FFT plug-in module) takes the
// allocator its own GetAllocator gives.
#include <Marova/Allocator.h>

#include <cstddef>

namespace Marova {

class MemObject {
public:
    static void* operator new(std::size_t bytes) noexcept { return GetAllocator()->Allocate(bytes); }
    static void operator delete(void* block) noexcept { GetAllocator()->Free(block); }
};

} // namespace Marova
