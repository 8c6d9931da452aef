/*
 * Allocates the mutex without throwing, so a failed allocation yields null.
 */
#include "MutexHandle.h"

#include <new>

namespace Welkara {

Platform::Mutex* CreateMutexHandle()
{
    return new (std::nothrow) Platform::Mutex;
}

void DestroyMutexHandle(Platform::Mutex* mutex)
{
    delete mutex;
}

} // namespace Welkara
