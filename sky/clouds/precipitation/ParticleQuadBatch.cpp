/*
 * Collects particle quads in main memory and sends them to the renderer as one strip that can be
 * drawn in ranges. The indices never change after the constructor, while the vertices are
 * rewritten for each run. A run goes Clear, Add per particle, Upload, Set, one Draw per group,
 * Unset. Draw checks its range against the number of quads added, not uploaded, so Upload must
 * follow the last Add.
 */
#include "ParticleQuadBatch.h"

#include "core/ConfigValue.h"

#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <algorithm>
#include <climits>
#include <string>

namespace Welkara {

namespace {

constexpr int kVerticesPerQuad = 4;
// One strip over all quads: each quad's four corners, its first and last
// repeated, so that the triangles joining two quads have no area.
constexpr int kIndicesPerQuad = 6;

// x, y, u, v of the unit quad's corners, in strip order.
constexpr float kCorners[kVerticesPerQuad][4] = {
    {-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}, {-0.5f, -0.5f, 0.0f, 1.0f}, {0.5f, -0.5f, 1.0f, 1.0f}};

} // namespace

// A negative capacity becomes 0, which leaves the batch without buffers and unusable. The upper
// limit keeps the index count within an int: INT_MAX / 6 is 357913941, and six times that is
// 2147483646.
ParticleQuadBatch::ParticleQuadBatch(Renderer* renderer, const char* owner, int capacity)
    : renderer_(renderer), capacity_(std::min(std::max(0, capacity), INT_MAX / kIndicesPerQuad))
{
    if (capacity_ == 0) return;
    const std::string vertexName = std::string(owner) + "::VertexBuffer";
    const std::string indexName = std::string(owner) + "::IndexBuffer";
    vertices_ = new VertexBuffer(capacity_ * kVerticesPerQuad, RendererObjectName(vertexName.c_str()), renderer_, true);
    indices_ = new IndexBuffer(capacity_ * kIndicesPerQuad, RendererObjectName(indexName.c_str()), renderer_, false);
    if (!vertices_ || !indices_ || !vertices_->GetHandle() || !indices_->GetHandle() || !indices_->Lock()) return;
    if (unsigned* i = indices_->GetIndices()) {
        // Quad 0 gets 0 0 1 2 3 3 and quad 1 gets 4 4 5 6 7 7. Six indices per quad is an even
        // number, so each quad starts at an even strip position and keeps the same winding.
        for (unsigned q = 0; q < static_cast<unsigned>(capacity_); ++q, i += kIndicesPerQuad) {
            const unsigned v = q * kVerticesPerQuad;
            i[0] = v;
            i[1] = v;
            i[2] = v + 1;
            i[3] = v + 2;
            i[4] = v + 3;
            i[5] = v + 3;
        }
        usable_ = true;
    }
    indices_->Unlock();
    // Sized only for a usable batch; Add tests usable_ before it writes here.
    if (usable_) staged_.resize(static_cast<std::size_t>(capacity_) * kVerticesPerQuad);
}

ParticleQuadBatch::~ParticleQuadBatch()
{
    delete vertices_;
    delete indices_;
}

bool ParticleQuadBatch::Add(const Matrix4& m)
{
    if (!usable_ || count_ >= capacity_) return false;
    Vertex* v = staged_.data() + static_cast<std::size_t>(count_) * kVerticesPerQuad;
    // The corners have z = 0, so the matrix's third column plays no part. The sums are made in
    // double and narrowed to float at the end.
    for (const float* corner : kCorners) {
        const double x = corner[0], y = corner[1];
        *v = Vertex();
        v->x = static_cast<float>(m.elem[0][0] * x + m.elem[0][1] * y + m.elem[0][3]);
        v->y = static_cast<float>(m.elem[1][0] * x + m.elem[1][1] * y + m.elem[1][3]);
        v->z = static_cast<float>(m.elem[2][0] * x + m.elem[2][1] * y + m.elem[2][3]);
        v->w = 1.0f;
        v->u = corner[2];
        v->v = corner[3];
        v->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        ++v;
    }
    ++count_;
    return true;
}

bool ParticleQuadBatch::Upload()
{
    if (!usable_ || count_ == 0) return false;
    return vertices_->Update(0, staged_.data(), count_ * kVerticesPerQuad, false);
}

void ParticleQuadBatch::Set(bool withProgram)
{
    renderer_->SetVertexBuffer(vertices_->GetHandle(), withProgram);
    renderer_->SetIndexBuffer(indices_->GetHandle());
}

void ParticleQuadBatch::Unset()
{
    renderer_->UnsetVertexBuffer();
    renderer_->UnsetIndexBuffer();
}

bool ParticleQuadBatch::Draw(int first, int count)
{
    // Refuses empty and negative ranges and quads beyond those added.
    if (!usable_ || first < 0 || count <= 0 || first + count > count_) return false;
    // For first = 2 and count = 3 the strip starts at index 12 and runs for 18 indices, and the
    // vertices it uses end before number 20.
    return renderer_->DrawBoundStrip(indices_->GetHandle(), first * kIndicesPerQuad, count * kIndicesPerQuad,
                                     (first + count) * kVerticesPerQuad);
}

} // namespace Welkara
