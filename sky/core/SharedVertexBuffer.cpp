/*
 * Hands out runs of vertices from one fixed-size buffer that several billboards share. Allocate
 * creates the storage on first use and then only moves used_ forward, so a run is not reclaimed
 * singly: the space goes when the last reference is released.
 */
#include <Welkara/Extension/SharedVertexBuffer.h>

#include "ConfigValue.h"

#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>

namespace Welkara {

SharedVertexBuffer::SharedVertexBuffer(Renderer* renderer) : renderer_(renderer) {}

SharedVertexBuffer::~SharedVertexBuffer()
{
    delete vertices_;
    delete indices_;
    if (listener_) listener_->ObjectBeingDeleted(this);
}

void SharedVertexBuffer::Release()
{
    // The object may be gone after this line, so the caller must not touch it again.
    if (--references_ == 0) delete this;
}

bool SharedVertexBuffer::BuildQuadIndices()
{
    indices_ = new IndexBuffer(kCapacity, RendererObjectName("Billboard::SharedVertexBuffer::IndexBuffer"), renderer_, true);
    unsigned* indices = nullptr;
    if (indices_ && indices_->GetHandle() && indices_->Lock()) {
        indices = indices_->GetIndices();
        if (indices) {
            for (unsigned k = 0; k < kCapacity / 4; ++k) {
                // Four indices per quad in strip order: quad 0 gets 3, 0, 2, 1 and quad 1 gets 7,
                // 4, 6, 5.
                indices[4 * k + 0] = 4 * k + 3;
                indices[4 * k + 1] = 4 * k;
                indices[4 * k + 2] = 4 * k + 2;
                indices[4 * k + 3] = 4 * k + 1;
            }
        }
        indices_->Unlock();
    }
    if (indices) return true;
    delete indices_;
    indices_ = nullptr;
    return false;
}

bool SharedVertexBuffer::Allocate(int count, BillboardBufferSlot* out)
{
    if (!vertices_)
        vertices_ = new VertexBuffer(kCapacity, RendererObjectName("Billboard::SharedVertexBuffer::VertexBuffer"), renderer_, true);
    // Without vertex storage a slot would hold nothing to draw.
    if (!vertices_ || !vertices_->GetHandle()) {
        delete vertices_;
        vertices_ = nullptr;
        return false;
    }
    // Renderers that draw quads themselves need no indices.
    if (!indices_ && !renderer_->HasQuads() && !BuildQuadIndices()) return false;
    out->buffer = this;
    // The last vertex of the buffer is never handed out. A refused request leaves used_ alone, so
    // a smaller one may still fit.
    if (used_ + count > kCapacity - 1) {
        out->start = static_cast<unsigned>(-1);
        return false;
    }
    out->start = static_cast<unsigned>(used_);
    used_ += count;
    return true;
}

} // namespace Welkara
