#pragma once
// Standard-container allocator over the library allocator, used by every
// container and string of the ocean library.
#include <Marova/Allocator.h>

#include <cstddef>
#include <limits>
#include <new>
#include <string>

namespace Marova {

template <typename T>
class MarovaAllocator {
public:
    using value_type = T;

    MarovaAllocator() noexcept = default;
    template <typename U>
    MarovaAllocator(const MarovaAllocator<U>&) noexcept {}

    // The container protocol has no null result: a failed allocation is
    // reported as std::bad_alloc, the only way a container can be told.
    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        void* block = GetAllocator()->Allocate(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept { GetAllocator()->Free(block); }

    template <typename U>
    bool operator==(const MarovaAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const MarovaAllocator<U>&) const noexcept { return false; }
};

using MarovaString = std::basic_string<char, std::char_traits<char>, MarovaAllocator<char>>;

} // namespace Marova
