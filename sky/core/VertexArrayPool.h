#pragma once
// Staging arrays of vertices that quad batches borrow while they recolour
// their range of a shared vertex buffer, kept for reuse instead of being
// allocated for every batch.
#include <Welkara/Extension/Vertex.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

struct VertexArray {
    Vertex* vertices = nullptr;
    unsigned capacity = 0;
};

class VertexArrayPool {
public:
    VertexArrayPool() = default;
    VertexArrayPool(const VertexArrayPool&) = delete;
    VertexArrayPool& operator=(const VertexArrayPool&) = delete;
    // Deletes every pooled array.
    ~VertexArrayPool();

    // The first pooled array holding at least count vertices, taken out of
    // the pool; otherwise a new array of exactly count vertices.
    VertexArray Acquire(unsigned count);
    // Appends the array to the pool.
    void Release(const VertexArray& array);

    const WkVector<VertexArray>& GetPooled() const { return arrays_; }

private:
    WkVector<VertexArray> arrays_;
};

} // namespace Welkara
