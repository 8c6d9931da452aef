#pragma once
// The allocator an FFT plug-in module works through. Each factory call keeps
// its argument (null: the module's own process-heap allocator) for the whole
// module, overwriting any earlier one; Marova::GetAllocator() inside the
// module returns it, so the implementation objects (MemObject) and the spray
// lists the module grows for its caller come from the caller's allocator.
#include <Marova/Allocator.h>

namespace Marova::Plugin {

void KeepAllocator(Allocator* allocator);

// The factory's work: keeps the allocator, then builds an Impl through it.
// Null, with nothing constructed, when the allocator gives no memory.
template <typename Impl>
Impl* MakeImplementation(Allocator* allocator)
{
    KeepAllocator(allocator);
    return new Impl();
}

} // namespace Marova::Plugin
