#pragma once
// A four-vertex slot in a camera stream's billboard buffers for one of the
// sky's billboards (sun, moon, glows, glares).
#include <Welkara/Extension/SharedVertexBuffer.h>

namespace Welkara {

class ThreadCameraStreamData;

// Takes a slot from the stream's billboard buffer provider and tells whether
// the quad is laid out for the stream's billboard program (the spin layout)
// or for fixed-function drawing. False, leaving both untouched, without a
// stream, a provider or a free slot.
bool AllocateStreamQuad(ThreadCameraStreamData* stream, BillboardBufferSlot* slot, bool* spinLayout);

} // namespace Welkara
