#include <Welkara/Extension/BillboardBufferProvider.h>

#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>

namespace Welkara {

BillboardBufferProvider::BillboardBufferProvider(ThreadCameraStreamData* stream) : stream_(stream)
{
}

BillboardBufferProvider::~BillboardBufferProvider() = default;

void BillboardBufferProvider::ObjectBeingDeleted(SharedVertexBuffer* buffer)
{
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
    locked_.erase(std::remove(locked_.begin(), locked_.end(), buffer), locked_.end());
}

void BillboardBufferProvider::OpenBatch()
{
    batching_ = true;
}

void BillboardBufferProvider::CloseBatch()
{
    batching_ = false;
    WkVector<SharedVertexBuffer*> locked;
    locked.swap(locked_);
    for (SharedVertexBuffer* buffer : locked) buffer->GetVertexBuffer()->Unlock();
}

SharedVertexBuffer* BillboardBufferProvider::AppendBuffer()
{
    auto* buffer = new SharedVertexBuffer(stream_->GetRenderer());
    if (!buffer) return nullptr;
    buffer->SetListener(this);
    buffers_.push_back(buffer);
    return buffer;
}

bool BillboardBufferProvider::AllocateQuad(BillboardBufferSlot* out)
{
    out->start = static_cast<unsigned>(-1);
    out->buffer = nullptr;
    return Allocate(4, out, &out->buffer);
}

bool BillboardBufferProvider::Allocate(int count, BillboardBufferSlot* out, SharedVertexBuffer** buffer)
{
    const int room = SharedVertexBuffer::kCapacity - 1;
    const bool reservationFits =
        buffers_.empty() || reserved_ <= 0 || reserved_ > room || buffers_.back()->GetUsed() + reserved_ <= room;
    bool allocated = !buffers_.empty() && reservationFits && buffers_.back()->Allocate(count, out);
    if (!allocated) {
        SharedVertexBuffer* fresh = AppendBuffer();
        allocated = fresh && fresh->Allocate(count, out);
        if (fresh && !allocated) {
            // A new buffer that cannot hand out even this slot (its back-end
            // storage failed) holds nothing and no billboard would free it.
            if (out->buffer == fresh) out->buffer = nullptr;
            Drop(fresh);
        }
    }
    *buffer = buffers_.empty() ? nullptr : buffers_.back();
    SharedVertexBuffer* used = allocated ? *buffer : nullptr;
    // Slots come from the newest buffer: one the batch locked is its last.
    if (batching_ && used && (locked_.empty() || locked_.back() != used) && used->GetVertexBuffer()->Lock())
        locked_.push_back(used);
    if (allocated) reserved_ = std::max(0, reserved_ - count);
    return allocated;
}

void BillboardBufferProvider::Drop(SharedVertexBuffer* buffer)
{
    // The last release deletes it, and its deletion takes it off the list.
    buffer->Retain();
    buffer->Release();
}

} // namespace Welkara
