/*
 * Builds one arc of the shell as a vertex grid and a strip of indices, and draws it. The
 * constructor writes the grid once; without a shader program, UpdateVertices then rewrites colours
 * and positions before each draw. It works from the angle, altitude and density kept in u, v and
 * the angle slot, which it leaves alone, so repeated updates do not build on each other. Any
 * failure while building ends in Release, and the null buffer pointers it leaves mark the segment
 * as empty.
 */
#include "AtmosphereSegment.h"

#include "core/ConfigValue.h"

#include <Welkara/Color.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <cmath>

namespace Welkara {

AtmosphereSegment::AtmosphereSegment(const Shape& shape, bool shadowFromEarth, Renderer* renderer)
    : Renderable(false), shadowFromEarth_(shadowFromEarth)
{
    // With a single row or column, the steps along the arc and between rows would divide by zero.
    if (!renderer || shape.lateralResolution < 2 || shape.verticalResolution < 2) return;
    vertices_ = new VertexBuffer(shape.lateralResolution * shape.verticalResolution,
                                 RendererObjectName("AtmosphereSegment::VertexBuffer"), renderer, false);
    indices_ = new IndexBuffer(IndexCount(shape), RendererObjectName("AtmosphereSegment::IndexBuffer"), renderer,
                               false);
    if (!vertices_ || !indices_ || !vertices_->GetHandle() || !indices_->GetHandle()) {
        Release();
        return;
    }
    FillVertices(shape);
    FillIndices(shape);
}

AtmosphereSegment::~AtmosphereSegment()
{
    Release();
}

void AtmosphereSegment::Release()
{
    // Deleting null does nothing, so this may run again from the destructor after a failed build
    // has already released the buffers.
    delete vertices_;
    delete indices_;
    vertices_ = nullptr;
    indices_ = nullptr;
}

Vector3* AtmosphereSegment::GetWorldPosition(Vector3* out, ThreadCameraStreamData*)
{
    *out = position_;
    return out;
}

double AtmosphereSegment::RowAltitude(int row, const Shape& shape)
{
    // The logarithm makes density fall by equal steps from row to row. With 10 rows and a scale
    // height of 8435, row 1 lies near 993 and row 8 near 18534. The last row would need the
    // logarithm of zero, so it takes the atmosphere's height directly.
    const int last = shape.verticalResolution - 1;
    if (row >= last) return shape.atmosphereHeight;
    return -shape.scaleHeight * std::log(1.0 - static_cast<double>(row) / last);
}

int AtmosphereSegment::IndexCount(const Shape& shape)
{
    // Each of the V - 1 row pairs takes 2L indices and each of the V - 2 joins takes 2 more. For
    // 10 by 10 that is 180 + 16 = 196. It must match what FillIndices writes, or the fill would
    // overrun the buffer.
    return 2 * (shape.verticalResolution - 1) * (shape.lateralResolution + 1) - 2;
}

void AtmosphereSegment::FillVertices(const Shape& shape)
{
    if (!vertices_->Lock()) {
        Release();
        return;
    }
    Vertex* vertex = vertices_->GetVertices();
    const int lateral = shape.lateralResolution;
    for (int row = 0; vertex && row < shape.verticalResolution; ++row) {
        const double altitude = RowAltitude(row, shape);
        const float density = static_cast<float>(std::exp(-altitude / shape.scaleHeight) * shape.brightness);
        for (int k = 0; k < lateral; ++k, ++vertex) {
            // Dividing by lateral - 1 puts the first and last vertices on the arc's two ends, so
            // neighbouring segments meet without a gap.
            const double theta = shape.startAngle + (shape.endAngle - shape.startAngle) * k / (lateral - 1);
            vertex->x = static_cast<float>(std::cos(theta));
            vertex->y = static_cast<float>(std::sin(theta));
            vertex->z = 0.0f;
            vertex->w = 1.0f;
            vertex->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
            vertex->SetUV(static_cast<float>(theta), static_cast<float>(altitude));
            vertex->SetAngle(density);
        }
    }
    vertices_->Unlock();
}

void AtmosphereSegment::FillIndices(const Shape& shape)
{
    // FillVertices may have released both buffers just before, hence the null test.
    if (!indices_ || !indices_->Lock()) {
        Release();
        return;
    }
    unsigned* index = indices_->GetIndices();
    const unsigned lateral = static_cast<unsigned>(shape.lateralResolution);
    const unsigned pairs = static_cast<unsigned>(shape.verticalResolution - 1);
    for (unsigned row = 0; index && row < pairs; ++row) {
        // A degenerate pair joins this pair of rows to the previous one.
        if (row > 0) {
            *index++ = row * lateral + lateral - 1;
            *index++ = row * lateral;
        }
        // With 10 vertices per row the first pair gives 0, 10, 1, 11 up to 9, 19; the join adds
        // 19, 10, and the next pair starts 10, 20.
        for (unsigned k = 0; k < lateral; ++k) {
            *index++ = row * lateral + k;
            *index++ = (row + 1) * lateral + k;
        }
    }
    indices_->Unlock();
}

void AtmosphereSegment::UpdateVertices(const Frame& frame)
{
    if (!vertices_ || !vertices_->Lock()) return;
    Vertex* vertex = vertices_->GetVertices();
    for (int i = 0; vertex && i < vertices_->GetCount(); ++i, ++vertex) {
        const double c = vertex->angle;
        double factor = frame.fade;
        if (shadowFromEarth_) {
            // The direction of the vertex from the ring's centre, in the
            // geocentric frame.
            Vector3 d = frame.rotation.MultiplyVector3(Vector3(vertex->x, vertex->y, vertex->z));
            // x and y hold the unit circle at first and the ring's radius after an update;
            // normalising gives the same direction either way.
            d.Normalize();
            const double facing = d.Dot(frame.sun);
            // The night side fades out over the fade distance, and fades in
            // with the shell as a whole.
            if (facing <= 0.0) factor = frame.fade * (1.0 + facing / frame.nightWidth);
        }
        // Past the fade distance the factor turns negative, and near the surface the density can
        // exceed 1, so the colour is clamped before it is stored. With a night width of 0.157, a
        // facing of -0.1 leaves about 0.36 of the fade.
        const float f = static_cast<float>(factor * c);
        Color colour(f * 0.5f, f * 0.5f, f, 1.0f);
        colour.Clamp();
        vertex->SetColor(colour);
        const double radius = vertex->v + frame.horizonRadius;
        vertex->x = static_cast<float>(std::cos(vertex->u) * radius);
        vertex->y = static_cast<float>(std::sin(vertex->u) * radius);
    }
    vertices_->Unlock();
}

bool AtmosphereSegment::DrawSegment()
{
    if (!vertices_ || !indices_) return false;
    return vertices_->DrawIndexed(indices_, true);
}

} // namespace Welkara
