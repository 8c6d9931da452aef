#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// A buffer object made by the renderer back-end module (CreateBuffer) and
// freed by it (DestroyBuffer). The library only calls these operations; their
// order is part of the module boundary.

namespace Welkara {

class GPUBuffer {
public:
    virtual ~GPUBuffer() = default;

    // A writable pointer to the range.
    virtual void* Map(unsigned offset, unsigned bytes, void* context) = 0;
    virtual void Unmap(unsigned offset, unsigned bytes, void* context) = 0;
    virtual void Bind(int bindingIndex, void* context) = 0;
    virtual void Unbind(int bindingIndex, void* context) = 0;
    // Called immediately before Resize when the buffer must grow.
    virtual void PrepareResize(void* context) = 0;
    virtual void Resize(unsigned bytes, void* context) = 0;
    virtual void Upload(unsigned offset, unsigned bytes, const void* data, void* context) = 0;
    virtual unsigned GetSize() = 0;
};

} // namespace Welkara
