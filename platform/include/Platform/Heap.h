#pragma once
// The process heap: uninitialised blocks, null on failure, never throws.
#include <cstddef>

namespace Platform {

void* HeapAllocate(std::size_t bytes) noexcept;
void HeapFree(void* block) noexcept;

} // namespace Platform
