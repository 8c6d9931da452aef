/*
 * Creates one unit quad on the renderer and draws it many times per call. The constructor fills
 * both buffers once under lock, and usable_ turns true only after both have been written. Set,
 * Unset and DrawInstanced use the buffers without testing that flag, so a caller asks IsUsable
 * first. Set has to come before DrawInstanced, because the draw call is handed the index buffer
 * alone.
 */
#include "ParticleQuad.h"

#include "core/ConfigValue.h"

#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <string>

namespace Welkara {

ParticleQuad::ParticleQuad(Renderer* renderer, const char* owner) : renderer_(renderer)
{
    const std::string vertexName = std::string(owner) + "::VertexBuffer";
    const std::string indexName = std::string(owner) + "::IndexBuffer";
    vertices_ = new VertexBuffer(4, RendererObjectName(vertexName.c_str()), renderer_, false);
    indices_ = new IndexBuffer(4, RendererObjectName(indexName.c_str()), renderer_, false);
    if (!vertices_ || !indices_ || !vertices_->GetHandle() || !indices_->GetHandle()) return;
    if (!vertices_->Lock()) return;
    // The vertex buffer is already locked at this point and must be released before giving up.
    if (!indices_->Lock()) {
        vertices_->Unlock();
        return;
    }
    Vertex* v = vertices_->GetVertices();
    unsigned* i = indices_->GetIndices();
    if (v && i) {
        const float corners[4][4] = {{-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f},
                                     {-0.5f, -0.5f, 0.0f, 1.0f}, {0.5f, -0.5f, 1.0f, 1.0f}};
        // Strip order is top left, top right, bottom left, bottom right, so indices 0 to 3 form
        // the triangles 0-1-2 and 1-2-3.
        for (int k = 0; k < 4; ++k) {
            v[k] = Vertex();
            v[k].x = corners[k][0];
            v[k].y = corners[k][1];
            v[k].w = 1.0f;
            v[k].u = corners[k][2];
            v[k].v = corners[k][3];
            v[k].SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
            i[k] = static_cast<unsigned>(k);
        }
        usable_ = true;
    }
    indices_->Unlock();
    vertices_->Unlock();
}

ParticleQuad::~ParticleQuad()
{
    delete vertices_;
    delete indices_;
}

void ParticleQuad::Set(bool withProgram)
{
    renderer_->SetVertexBuffer(vertices_->GetHandle(), withProgram);
    renderer_->SetIndexBuffer(indices_->GetHandle());
}

void ParticleQuad::Unset()
{
    renderer_->UnsetVertexBuffer();
    renderer_->UnsetIndexBuffer();
}

bool ParticleQuad::DrawInstanced(int instances)
{
    return renderer_->DrawStripInstanced(indices_->GetHandle(), 0, 4, 4, instances);
}

} // namespace Welkara
