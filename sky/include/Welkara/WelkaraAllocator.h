#pragma once
// Standard-container allocator over the library allocator, used by the
// containers and strings the sky library keeps.
#include <Welkara/Allocator.h>

#include <HalvaneCommon/HookAllocator.h>

#include <map>
#include <string>
#include <vector>

namespace Welkara {

struct WelkaraAllocatorHook {
    static void* Allocate(std::size_t bytes) { return GetDefaultAllocator()->Allocate(bytes); }
    static void Free(void* block) { GetDefaultAllocator()->Free(block); }
};

} // namespace Welkara

template <typename T>
using WelkaraAllocator = HalvaneCommon::HookAllocator<T, Welkara::WelkaraAllocatorHook>;

namespace Welkara {

using WkString = std::basic_string<char, std::char_traits<char>, WelkaraAllocator<char>>;

template <typename T>
using WkVector = std::vector<T, WelkaraAllocator<T>>;

template <typename K, typename V, typename Less = std::less<K>>
using WkMap = std::map<K, V, Less, WelkaraAllocator<std::pair<const K, V>>>;

} // namespace Welkara
