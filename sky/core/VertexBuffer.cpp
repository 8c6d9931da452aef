/*
 * Ties a renderer's vertex buffer to the life of this object and passes locking, access and
 * drawing on with the stored handle. The destructor still calls the renderer while a handle is
 * held, so the renderer must outlive the buffer.
 */
#include <Welkara/Extension/VertexBuffer.h>

#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>

namespace Welkara {

VertexBuffer::VertexBuffer(int count, const char* debugName, Renderer* renderer, bool flag)
    : stream_(renderer->GetStream()), renderer_(renderer), flag_(flag)
{
    Allocate(count, debugName);
}

VertexBuffer::~VertexBuffer()
{
    Release();
}

// Overwrites the stored handle, so a buffer already held has to go through Release first.
void VertexBuffer::Allocate(int count, const char* debugName)
{
    count_ = count;
    handle_ = renderer_->AllocateVertexBuffer(count, debugName, flag_);
}

void VertexBuffer::Release()
{
    if (handle_) renderer_->ReleaseVertexBuffer(handle_);
    count_ = 0;
    // A null handle makes a repeated Release, including the destructor's, skip the renderer.
    handle_ = nullptr;
}

bool VertexBuffer::Lock()
{
    return renderer_->LockVertexBuffer(handle_);
}

void VertexBuffer::Unlock()
{
    renderer_->UnlockVertexBuffer(handle_);
}

Vertex* VertexBuffer::GetVertices()
{
    return renderer_->GetVertices(handle_);
}

bool VertexBuffer::Read(int start, Vertex* out, int count)
{
    return renderer_->GetVertexBuffer(handle_, start, out, count);
}

bool VertexBuffer::Update(int start, const Vertex* in, int count, bool flag)
{
    return renderer_->UpdateVertexBuffer(handle_, start, in, count, flag);
}

bool VertexBuffer::DrawIndexed(IndexBuffer* indices, bool vertexFlag)
{
    return renderer_->DrawStrip(handle_, indices->GetHandle(), 0, indices->GetCount(), count_, vertexFlag, true);
}

} // namespace Welkara
