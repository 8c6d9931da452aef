#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// A run of billboard quads drawn with one call: its own index buffer over
// vertices of a shared vertex buffer, whose colours it sets once at
// construction, drawn as separate triangles (two a quad).
#include <Welkara/Color.h>
#include <Welkara/MemObject.h>

#include <vector>

namespace Welkara {

class IndexBuffer;
class IndexBufferPool;
class Renderer;
class VertexArrayPool;
class VertexBuffer;

class QuadBatch : public MemObject {
public:
    // Index j of the batch is vertexIndices[j], and that vertex takes
    // colours[j] (the two lists are of equal length). Without a shared buffer
    // or indices, or when no index buffer can be taken and filled, the batch
    // is empty and draws nothing.
    QuadBatch(const std::vector<unsigned>& vertexIndices, VertexBuffer* shared, const std::vector<Color>& colours,
              VertexArrayPool* arrays, IndexBufferPool* indexBuffers, Renderer* renderer);
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;
    // Gives the index buffer back to its pool.
    virtual ~QuadBatch();

    // False, without a call, when the batch is empty.
    bool Draw();

    VertexBuffer* GetVertexBuffer() const { return shared_; }
    IndexBuffer* GetIndexBuffer() const { return indices_; }
    int GetIndexCount() const { return indexCount_; }

private:
    bool FillIndicesAndColours(const std::vector<unsigned>& vertexIndices, const std::vector<Color>& colours,
                               VertexArrayPool* arrays);

    VertexBuffer* shared_;
    IndexBuffer* indices_ = nullptr;
    int indexCount_ = 0;
    IndexBufferPool* indexBuffers_;
    Renderer* renderer_;
};

} // namespace Welkara
