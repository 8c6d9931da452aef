/*
 * Creates the shared back-end state on the first call.
 */
#include "RendererBackEnd.h"

namespace Welkara {

RendererBackEnd& GetRendererBackEnd()
{
    static RendererBackEnd* backEnd = new RendererBackEnd;
    return *backEnd;
}

} // namespace Welkara
