/*
 * The part list is expanded twice, first to declare one Register function for each listed part and
 * then to call them in list order; deck entries expand to nothing in both.
 */
#include "LibraryParts.h"

#include "core/SkyObjectFactories.h"

#include <mutex>

namespace Welkara {

#define WK_LIBRARY_DECK(Type, Maker)
#define WK_LIBRARY_PART(Part) void Register##Part(SkyObjectFactories& factories);
#include "LibraryParts.inc"
#undef WK_LIBRARY_PART

void RegisterLibraryParts(SkyObjectFactories& factories)
{
#define WK_LIBRARY_PART(Part) Register##Part(factories);
#include "LibraryParts.inc"
#undef WK_LIBRARY_PART
}

#undef WK_LIBRARY_DECK

void RegisterLibraryPartsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterLibraryParts(GetSkyObjectFactories()); });
}

} // namespace Welkara
