#include <Welkara/BillboardBufferProvider.h>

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
    if (buffers_.empty()) AppendBuffer();
    bool allocated = !buffers_.empty() && buffers_.back()->Allocate(count, out);
    if (!allocated) {
        SharedVertexBuffer* fresh = AppendBuffer();
        allocated = fresh && fresh->Allocate(count, out);
        // A new buffer that cannot hand out even this slot (its back-end
        // storage failed) holds nothing: drop it rather than adding another
        // unreferenced buffer to the list at every failed request.
        if (fresh && !allocated) {
            fresh->Retain();
            fresh->Release();
        }
    }
    *buffer = buffers_.empty() ? nullptr : buffers_.back();
    return allocated;
}

} // namespace Welkara
