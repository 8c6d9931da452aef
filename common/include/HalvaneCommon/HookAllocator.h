#pragma once
// Standard-container allocator over a library's memory hook. Hook provides
// static Allocate(bytes) (null on failure) and Free(block).
#include <cstddef>
#include <limits>
#include <new>

namespace HalvaneCommon {

template <typename T, typename Hook>
class HookAllocator {
public:
    using value_type = T;

    HookAllocator() noexcept = default;
    template <typename U>
    HookAllocator(const HookAllocator<U, Hook>&) noexcept {}

    // The container protocol has no null result: a failed allocation is
    // reported as std::bad_alloc, the only way a container can be told.
    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        void* block = Hook::Allocate(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept { Hook::Free(block); }

    template <typename U>
    bool operator==(const HookAllocator<U, Hook>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const HookAllocator<U, Hook>&) const noexcept { return false; }
};

} // namespace HalvaneCommon
