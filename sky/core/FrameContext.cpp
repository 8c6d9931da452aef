/*
 * Decides which stream a call works on: the one passed in, or else the context's default. For
 * textures the order is reversed while sharing is on, so the default stream comes first. The
 * sharing setting is looked up at each call.
 */
#include <Welkara/FrameContext.h>

#include "ConfigValue.h"

#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

bool AreTexturesShared()
{
    return ConfigBool("textures-are-shared", true);
}

ThreadCameraStreamData* ResolveStream(const FrameContext* context, ThreadCameraStreamData* stream)
{
    if (stream) return stream;
    return context ? context->defaultStream : nullptr;
}

bool IsRendererInitialized(const FrameContext* context, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = ResolveStream(context, stream);
    return s && s->IsRendererInitialized();
}

ThreadCameraStreamData* TextureStream(const FrameContext* context, ThreadCameraStreamData* stream)
{
    if (AreTexturesShared() && context && context->defaultStream) return context->defaultStream;
    // Reached with sharing off or no default stream; the result is null if the caller passed null.
    return stream;
}

} // namespace Welkara
