#pragma once
// Hands out four-vertex slots in a camera stream's shared vertex buffers to
// the billboards it creates. Only the newest buffer is asked: space freed in
// older buffers is not reused, and a full buffer makes a new one. Final, as its
// destructor is not virtual: a derived provider deleted as this class would
// not be destroyed whole.
#include <Welkara/ObjectListener.h>
#include <Welkara/SharedVertexBuffer.h>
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
    // count vertices from the newest buffer (or a new one when it is full),
    // which is stored into *buffer.
    bool Allocate(int count, BillboardBufferSlot* out, SharedVertexBuffer** buffer);

    const WkVector<SharedVertexBuffer*>& GetBuffers() const { return buffers_; }

private:
    SharedVertexBuffer* AppendBuffer();

    WkVector<SharedVertexBuffer*> buffers_;
    ThreadCameraStreamData* stream_;
};

} // namespace Welkara
