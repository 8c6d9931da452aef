#pragma once
// The unit quad the bindless instanced path draws every precipitation
// particle with: four vertices (-0.5..0.5 in x and y, white, texture
// coordinates over the whole image) drawn as a strip of four indices.
#include <Welkara/MemObject.h>

namespace Welkara {

class IndexBuffer;
class Renderer;
class VertexBuffer;

class ParticleQuad : public MemObject {
public:
    // Buffers named "<owner>::VertexBuffer" and "<owner>::IndexBuffer" when
    // renderer object names are on.
    ParticleQuad(Renderer* renderer, const char* owner);
    ParticleQuad(const ParticleQuad&) = delete;
    ParticleQuad& operator=(const ParticleQuad&) = delete;
    virtual ~ParticleQuad();

    // Both buffers exist and were filled.
    bool IsUsable() const { return usable_; }

    // withProgram: a program of the library draws (it reads the vertex colour).
    void Set(bool withProgram);
    void Unset();
    bool DrawInstanced(int instances);

private:
    Renderer* renderer_;
    VertexBuffer* vertices_ = nullptr;
    IndexBuffer* indices_ = nullptr;
    bool usable_ = false;
};

} // namespace Welkara
