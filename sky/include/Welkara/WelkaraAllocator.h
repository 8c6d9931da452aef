#pragma once
// Standard-container allocator over the library allocator, used by the
// containers and strings the sky library keeps.
#include <Welkara/Allocator.h>

#include <cstddef>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <vector>

template <typename T>
class WelkaraAllocator {
public:
    using value_type = T;

    WelkaraAllocator() noexcept = default;
    template <typename U>
    WelkaraAllocator(const WelkaraAllocator<U>&) noexcept {}

    // The container protocol has no null result: a failed allocation is
    // reported as std::bad_alloc, the only way a container can be told.
    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        void* block = Welkara::GetDefaultAllocator()->Allocate(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept { Welkara::GetDefaultAllocator()->Free(block); }

    template <typename U>
    bool operator==(const WelkaraAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const WelkaraAllocator<U>&) const noexcept { return false; }
};

namespace Welkara {

using WkString = std::basic_string<char, std::char_traits<char>, WelkaraAllocator<char>>;

template <typename T>
using WkVector = std::vector<T, WelkaraAllocator<T>>;

template <typename K, typename V, typename Less = std::less<K>>
using WkMap = std::map<K, V, Less, WelkaraAllocator<std::pair<const K, V>>>;

} // namespace Welkara
