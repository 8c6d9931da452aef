// The members that only forward to one export, generated from the back-end's
// function list (its WK_FORWARDED_FUNCTION entries). Each passes its
// arguments through in order, puts the Renderer's own context where the
// export takes "context", and returns what the export answers; without the
// export, or before Initialize succeeds, it answers the neutral result (false,
// null or 0) without a call.
#include <Welkara/Extension/Renderer.h>

#include <WelkaraBackend/BackendInterface.h>

namespace Welkara {

#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args)
#define WK_FORWARDED_FUNCTION(Ret, Name, Params, Args, RendererParams) \
    Ret Renderer::Name RendererParams \
    { \
        using Result = Ret; \
        [[maybe_unused]] void* const context = context_; \
        const auto fn = Table().Name; \
        return fn ? fn Args : Result(); \
    }
#include <WelkaraBackend/BackendFunctions.inc>

} // namespace Welkara
