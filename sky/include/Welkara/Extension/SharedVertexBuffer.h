#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// One large vertex buffer whose four-vertex slots are handed out to
// billboards, with the quad index buffer that back-ends without quads draw
// through. Reference counted by the billboards that hold slots in it.
#include <Welkara/ObjectListener.h>
#include <Welkara/MemObject.h>

namespace Welkara {

class IndexBuffer;
class Renderer;
class SharedVertexBuffer;
class VertexBuffer;

struct BillboardBufferSlot {
    unsigned start = static_cast<unsigned>(-1);
    SharedVertexBuffer* buffer = nullptr;
};

class SharedVertexBuffer : public MemObject {
public:
    // Room for the puffs of the largest cloud (16383 quads): a cloud whose
    // puffs share one buffer draws them in one call (see
    // BillboardBufferProvider::Reserve).
    static constexpr int kCapacity = 65536;

    // The stream's Renderer allocates both buffers.
    explicit SharedVertexBuffer(Renderer* renderer);
    SharedVertexBuffer(const SharedVertexBuffer&) = delete;
    SharedVertexBuffer& operator=(const SharedVertexBuffer&) = delete;

    void Retain() { ++references_; }
    // The last release deletes both buffers, tells the listener and deletes
    // this object.
    void Release();
    // The provider that keeps this buffer in its list; not owned.
    void SetListener(ObjectListener<SharedVertexBuffer>* listener) { listener_ = listener; }

    // Hands out count vertices; false (start -1) when the buffer is full or
    // the quad indices cannot be built. Vertices are never given back.
    bool Allocate(int count, BillboardBufferSlot* out);

    VertexBuffer* GetVertexBuffer() const { return vertices_; }
    IndexBuffer* GetIndexBuffer() const { return indices_; }
    int GetUsed() const { return used_; }

private:
    ~SharedVertexBuffer();
    bool BuildQuadIndices();

    VertexBuffer* vertices_ = nullptr;
    IndexBuffer* indices_ = nullptr;
    int used_ = 0;
    int references_ = 0;
    ObjectListener<SharedVertexBuffer>* listener_ = nullptr;
    Renderer* renderer_;
};

} // namespace Welkara
