#pragma once
// The precipitation particles of one draw run as quads in one dynamic vertex
// buffer, for back-ends without bindless instancing: each group of quads
// that shares an image and a colour is then one draw call, where a call per
// particle would cost the back-end its program state for every particle.
//
// Each quad is the unit quad (-0.5..0.5 in x and y, texture coordinates over
// the whole image) placed by its particle's matrix on the CPU, relative to
// the camera so that floats keep their precision far from the origin; the
// drawing matrix puts the camera's position back. The quads are joined into
// one strip by degenerate triangles.
#include <Welkara/Extension/Vertex.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class IndexBuffer;
class Renderer;
class VertexBuffer;

class ParticleQuadBatch : public MemObject {
public:
    // Room for capacity quads, allocated once; buffers named
    // "<owner>::VertexBuffer" and "<owner>::IndexBuffer" when renderer object
    // names are on.
    ParticleQuadBatch(Renderer* renderer, const char* owner, int capacity);
    ParticleQuadBatch(const ParticleQuadBatch&) = delete;
    ParticleQuadBatch& operator=(const ParticleQuadBatch&) = delete;
    virtual ~ParticleQuadBatch();

    // Both buffers exist, the indices were filled and there is room for a quad.
    bool IsUsable() const { return usable_; }
    int GetCapacity() const { return capacity_; }
    int GetCount() const { return count_; }

    // Starts a new run of quads.
    void Clear() { count_ = 0; }
    // Appends the unit quad under the matrix (camera-relative); false, adding
    // nothing, when the batch is full.
    bool Add(const Matrix4& m);
    // Sends the quads added since Clear to the vertex buffer.
    bool Upload();

    // withProgram: a program of the library draws (it reads the vertex colour).
    void Set(bool withProgram);
    void Unset();
    // Quads first to first + count - 1 of the last upload, with one draw.
    bool Draw(int first, int count);

private:
    Renderer* renderer_;
    VertexBuffer* vertices_ = nullptr;
    IndexBuffer* indices_ = nullptr;
    WkVector<Vertex> staged_;
    int capacity_ = 0;
    int count_ = 0;
    bool usable_ = false;
};

} // namespace Welkara
