// The ocean library's process-wide allocator. Kept apart from the
// Allocator class itself, which the FFT plug-in modules build into
// themselves with a GetAllocator of their own (the one their factory kept).
#include <Marova/Allocator.h>

#include <new>

namespace Marova {

Allocator* GetAllocator()
{
    // Built in place and never destroyed, so objects freed by static
    // destructors at exit still find it.
    alignas(Allocator) static unsigned char storage[sizeof(Allocator)];
    static Allocator* const instance = new (storage) Allocator();
    return instance;
}

} // namespace Marova
