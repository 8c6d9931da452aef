#pragma once
// The process heap: uninitialised blocks, null on failure, never throws. A
// zero-byte request still gives a distinct block.
#include <cstddef>

namespace Platform {

void* HeapAllocate(std::size_t bytes) noexcept;
void HeapFree(void* block) noexcept;
// Gives the pages of the heap's free blocks back to the system. glibc keeps
// them after small blocks are freed, to reuse: a program that freed millions
// of them keeps their memory until it allocates as much again. Elsewhere
// nothing.
void HeapGiveBack() noexcept;

} // namespace Platform
