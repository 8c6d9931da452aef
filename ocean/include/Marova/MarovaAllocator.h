#pragma once
// Standard-container allocator over the library allocator, used by every
// container and string of the ocean library.
#include <Marova/Allocator.h>

#include <HalvaneCommon/HookAllocator.h>

#include <string>

namespace Marova {

struct MarovaAllocatorHook {
    static void* Allocate(std::size_t bytes) { return GetAllocator()->Allocate(bytes); }
    static void Free(void* block) { GetAllocator()->Free(block); }
};

template <typename T>
using MarovaAllocator = HalvaneCommon::HookAllocator<T, MarovaAllocatorHook>;

using MarovaString = std::basic_string<char, std::char_traits<char>, MarovaAllocator<char>>;

} // namespace Marova
