#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Hands out four-vertex slots in a camera stream's shared vertex buffers to
// the billboards it creates. Only the newest buffer is asked: space freed in
// older buffers is not reused, and a full buffer makes a new one. AllocateQuad
// is virtual but the destructor is not, so the class is final: nothing can be
// derived from it and then deleted as a provider.
#include <Welkara/ObjectListener.h>
#include <Welkara/Extension/SharedVertexBuffer.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class ThreadCameraStreamData;

class BillboardBufferProvider final : public ObjectListener<SharedVertexBuffer> {
public:
    explicit BillboardBufferProvider(ThreadCameraStreamData* stream);
    BillboardBufferProvider(const BillboardBufferProvider&) = delete;
    BillboardBufferProvider& operator=(const BillboardBufferProvider&) = delete;
    // Frees the list only: the buffers belong to their billboards. Must
    // outlive every buffer that names it as listener.
    ~BillboardBufferProvider();

    // A shared buffer that its last billboard released leaves the list.
    void ObjectBeingDeleted(SharedVertexBuffer* buffer) override;
    // Four vertices for one billboard; false (start -1) when none can be had.
    virtual bool AllocateQuad(BillboardBufferSlot* out);
    // The next count vertices come from one buffer where one holds them: when
    // the newest has no room for them all, the next allocation starts a new
    // one. A cloud's puffs, drawn in batches that each read one buffer, then
    // make one batch instead of one per run of puffs on either side of a
    // buffer's end.
    void Reserve(int count) { reserved_ = count; }
    // count vertices from the newest buffer, or from a new one when it refuses
    // (a new one that refuses too is freed); the newest buffer then is stored
    // into *buffer.
    bool Allocate(int count, BillboardBufferSlot* out, SharedVertexBuffer** buffer);

    const WkVector<SharedVertexBuffer*>& GetBuffers() const { return buffers_; }

    // Between OpenBatch and CloseBatch the vertex buffers slots are handed
    // from stay locked, so that the corners written to many slots reach each
    // buffer in one upload when the batch closes.
    void OpenBatch();
    void CloseBatch();

private:
    SharedVertexBuffer* AppendBuffer();
    // Frees a buffer that no billboard holds.
    void Drop(SharedVertexBuffer* buffer);

    WkVector<SharedVertexBuffer*> buffers_;
    // The buffers the open batch locked.
    WkVector<SharedVertexBuffer*> locked_;
    bool batching_ = false;
    ThreadCameraStreamData* stream_;
    int reserved_ = 0;
};

} // namespace Welkara
