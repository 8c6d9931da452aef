#pragma once
// Base of the ocean library's classes: their new and delete go through the
// library allocator. new returns null when the allocator fails (it never
// throws); the constructor then does not run, so creators test the result.
#include <cstddef>

namespace Marova {

class MemObject {
public:
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;
};

} // namespace Marova
