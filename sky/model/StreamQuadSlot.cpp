/*
 * Takes a quad slot from the stream's billboard buffers and reports its vertex layout, writing to
 * the caller only once the allocation has succeeded.
 */
#include "StreamQuadSlot.h"

#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

bool AllocateStreamQuad(ThreadCameraStreamData* stream, BillboardBufferSlot* slot, bool* spinLayout)
{
    BillboardBufferProvider* provider = stream ? stream->GetBillboardBufferProvider() : nullptr;
    BillboardBufferSlot allocated;
    if (!provider || !provider->AllocateQuad(&allocated)) return false;
    // No null test is needed: a null stream gave no provider above.
    BillboardShader* shader = stream->GetBillboardShader(false);
    *slot = allocated;
    *spinLayout = shader && shader->GetShader();
    return true;
}

} // namespace Welkara
