#pragma once
// Base of nearly every sky-library class: such objects take their memory from
// the library allocator. A failed allocation makes the new-expression yield
// null rather than throw, so callers test the pointer.
#include <cstddef>

namespace Welkara {

class MemObject {
public:
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;
};

} // namespace Welkara
