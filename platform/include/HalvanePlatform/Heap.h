#pragma once
// The process heap: uninitialised blocks, null on failure, never throws. A
// zero-byte request still gives a distinct block.
#include <cstddef>

namespace Platform {

void* HeapAllocate(std::size_t bytes) noexcept;
void HeapFree(void* block) noexcept;

} // namespace Platform
