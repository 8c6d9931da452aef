/*
 * Keeps the process's single set of hooks, constructed on first request.
 */
#include "SkyObjectFactories.h"

namespace Welkara {

SkyObjectFactories& GetSkyObjectFactories()
{
    static SkyObjectFactories factories;
    return factories;
}

} // namespace Welkara
