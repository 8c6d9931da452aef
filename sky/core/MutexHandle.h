#pragma once
// A heap-held mutex for objects that lock only when asked to be thread-safe.
#include <HalvanePlatform/Mutex.h>

namespace Welkara {

// Null when it cannot be allocated.
Platform::Mutex* CreateMutexHandle();
// Null is ignored.
void DestroyMutexHandle(Platform::Mutex* mutex);

} // namespace Welkara
