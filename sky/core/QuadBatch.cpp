/*
 * Draws a set of quads from a vertex buffer it shares with other billboards, through an index
 * buffer of its own taken from a pool. The constructor does all the preparation: it copies the
 * indices and writes the colours into the shared vertices. A null indices_ marks a batch that was
 * not prepared, and Draw then returns false. The pool must outlive the batch, whose destructor
 * hands the index buffer back.
 */
#include <Welkara/Extension/QuadBatch.h>

#include "ConfigValue.h"
#include "VertexArrayPool.h"

#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/IndexBufferPool.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <algorithm>

namespace Welkara {

QuadBatch::QuadBatch(const std::vector<unsigned>& vertexIndices, VertexBuffer* shared,
                     const std::vector<Color>& colours, VertexArrayPool* arrays, IndexBufferPool* indexBuffers,
                     Renderer* renderer)
    : shared_(shared), indexBuffers_(indexBuffers), renderer_(renderer)
{
    // An empty list has to stop here, because FillIndicesAndColours dereferences the smallest and
    // largest index.
    if (!shared_ || vertexIndices.empty()) return;
    const int count = static_cast<int>(vertexIndices.size());
    indices_ = indexBuffers_->AcquireIndexBuffer(count, RendererObjectName("Billboard::QuadBatch::IndexBuffer"));
    if (!indices_) return;
    if (!FillIndicesAndColours(vertexIndices, colours, arrays)) {
        // A batch that stopped early holds no index buffer.
        indexBuffers_->ReleaseIndexBuffer(indices_);
        indices_ = nullptr;
        return;
    }
    indexCount_ = count;
}

QuadBatch::~QuadBatch()
{
    if (indices_) indexBuffers_->ReleaseIndexBuffer(indices_);
}

bool QuadBatch::FillIndicesAndColours(const std::vector<unsigned>& vertexIndices, const std::vector<Color>& colours,
                                      VertexArrayPool* arrays)
{
    if (!indices_->Lock()) return false;
    unsigned* out = indices_->GetIndices();
    if (!out) {
        indices_->Unlock();
        return false;
    }
    // Only the span between the smallest and largest index is staged: indices 8 to 11 give
    // smallest 8 and count 4, and vertex 10 sits in staged slot 2.
    const auto range = std::minmax_element(vertexIndices.begin(), vertexIndices.end());
    const unsigned smallest = *range.first;
    const unsigned count = *range.second - smallest + 1;

    const VertexArray staged = arrays->Acquire(count);
    // Only a range that was read back is written back: writing the staging
    // array's stale contents would corrupt other billboards' vertices.
    const bool read = shared_->Read(static_cast<int>(smallest), staged.vertices, static_cast<int>(count));
    // The colours run parallel to the indices and must be at least as many. A vertex listed twice
    // keeps the later colour.
    for (std::size_t j = 0; j < vertexIndices.size(); ++j) {
        out[j] = vertexIndices[j];
        staged.vertices[vertexIndices[j] - smallest].SetColor(colours[j]);
    }
    // The indices are already filled, so a failed read costs the batch its colours but not its
    // quads.
    if (read) shared_->Update(static_cast<int>(smallest), staged.vertices, static_cast<int>(count), true);
    arrays->Release(staged);
    indices_->Unlock();
    return true;
}

bool QuadBatch::Draw()
{
    if (!shared_ || !indices_) return false;
    // The back-ends draw a strip's indices as separate triangles when its
    // draw flag is clear.
    constexpr bool kStrip = false;
    // The vertex count is that of the whole shared buffer, because the indices are absolute
    // positions in it.
    return renderer_->DrawStrip(shared_->GetHandle(), indices_->GetHandle(), 0, indexCount_, shared_->GetCount(), true,
                                kStrip);
}

} // namespace Welkara
