/*
 * Carries one polyline of a bolt from its list of points to a pooled vertex buffer. The points
 * have to be filled before the first update, which uploads them; later updates return at once
 * unless dirty is set again. The destructor hands the buffer back to the pool it came from.
 */
#include "Lightning.h"

#include "core/ConfigValue.h"

#include <Welkara/Extension/BillboardRenderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

LightningBranch::LightningBranch(double branchThickness, bool main, LightningParameters* shared,
                                 ThreadCameraStreamData* s)
    : thickness(branchThickness), isMain(main), parameters(shared), stream(s)
{
}

LightningBranch::~LightningBranch()
{
    BillboardRenderer* pool = stream ? stream->GetBillboardRenderer() : nullptr;
    if (pool && vertexBuffer) pool->ReleaseVertexBuffer(vertexBuffer);
}

void LightningBranch::UpdateVertexBuffer()
{
    if (!dirty) return;
    // Cleared before the upload is tried, so a missing pool or a failed acquire or lock is not
    // tried again on every draw.
    dirty = false;
    BillboardRenderer* pool = stream ? stream->GetBillboardRenderer() : nullptr;
    if (!pool) return;
    if (vertexBuffer) pool->ReleaseVertexBuffer(vertexBuffer);
    vertexBuffer = nullptr;
    if (points.empty()) return;
    // Without a buffer the branch is drawn as antialiased lines instead.
    vertexBuffer = pool->AcquireVertexBuffer(static_cast<int>(points.size()),
                                             RendererObjectName("LightningBranch::VertexBuffer"));
    if (!vertexBuffer) return;
    if (!vertexBuffer->Lock()) {
        pool->ReleaseVertexBuffer(vertexBuffer);
        vertexBuffer = nullptr;
        return;
    }
    if (Vertex* v = vertexBuffer->GetVertices()) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            v[i] = Vertex();
            v[i].x = static_cast<float>(points[i].x);
            v[i].y = static_cast<float>(points[i].y);
            v[i].z = static_cast<float>(points[i].z);
            v[i].w = 1.0f;
            // White, because the glow and the core share these vertices and each brings its own
            // colour with the draw call.
            v[i].SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }
    vertexBuffer->Unlock();
}

} // namespace Welkara
