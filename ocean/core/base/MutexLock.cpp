/*
 * Makes and frees mutex cells; a failed allocation leaves no half-built cell, only null, over
 * which a MutexLock locks nothing.
 */
#include "MutexLock.h"

#include <new>

namespace Marova {

MutexCell* CreateMutexCell()
{
    MutexCell* cell = new (std::nothrow) MutexCell;
    if (!cell) return nullptr;
    cell->mutex = new (std::nothrow) Platform::Mutex;
    if (!cell->mutex) {
        delete cell;
        return nullptr;
    }
    return cell;
}

void DestroyMutexCell(MutexCell* cell)
{
    if (!cell) return;
    delete cell->mutex;
    delete cell;
}

} // namespace Marova
