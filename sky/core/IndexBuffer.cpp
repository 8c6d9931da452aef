/*
 * Ties a renderer's index buffer to the life of an object: the constructor allocates it, the
 * destructor releases it, and the calls in between pass the handle on. The renderer must therefore
 * outlive this object.
 */
#include <Welkara/Extension/IndexBuffer.h>

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

IndexBuffer::IndexBuffer(int count, const char* debugName, Renderer* renderer, bool flag)
    : stream_(renderer->GetStream()), renderer_(renderer), flag_(flag)
{
    Allocate(count, debugName);
}

IndexBuffer::~IndexBuffer()
{
    Release();
}

void IndexBuffer::Allocate(int count, const char* debugName)
{
    count_ = count;
    handle_ = renderer_->AllocateIndexBuffer(count, debugName, flag_);
}

void IndexBuffer::Release()
{
    if (handle_) renderer_->ReleaseIndexBuffer(handle_);
    count_ = 0;
    // Cleared so that the destructor does not release the buffer again after an explicit Release.
    handle_ = nullptr;
}

bool IndexBuffer::Lock()
{
    return renderer_->LockIndexBuffer(handle_);
}

void IndexBuffer::Unlock()
{
    renderer_->UnlockIndexBuffer(handle_);
}

unsigned* IndexBuffer::GetIndices()
{
    return renderer_->GetIndices(handle_);
}

} // namespace Welkara
