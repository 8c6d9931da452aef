#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Where quad batches take their index buffers from and give them back to:
// the camera stream's billboard renderer, which reuses them.

namespace Welkara {

class IndexBuffer;

class IndexBufferPool {
public:
    // An index buffer of at least count indices; null when none can be made.
    virtual IndexBuffer* AcquireIndexBuffer(int count, const char* debugName) = 0;
    virtual void ReleaseIndexBuffer(IndexBuffer* buffer) = 0;

protected:
    ~IndexBufferPool() = default;
};

} // namespace Welkara
