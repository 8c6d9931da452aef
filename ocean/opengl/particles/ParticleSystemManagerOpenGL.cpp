/*
 * Gathers the live systems, sets GL state once through the first of them, writes one alpha per
 * system to the container's instance buffer and issues a single indirect multi-draw. A system's
 * index in the live list ties the steps together, being both the place of its alpha and the base
 * instance of its command, so the list must not change between them. The state is restored through
 * the same first system, even when the batch draws nothing.
 */
#include "ParticleSystemManagerOpenGL.h"

#include "opengl/base/OpenGLHeaders.h"
#include "GLBuffer.h"
#include "PSFXContainerOpenGL.h"
#include "ParticleSystemOpenGL.h"

#include <Marova/Stream.h>


namespace Marova {

void ParticleSystemManagerOpenGL::Draw(double time, const SeaFrame& frame, void* context, Camera* camera)
{
    auto* container = static_cast<PSFXContainerOpenGL*>(context);
    if (systems_.empty() || !container) return;
    CollectLiveSystems(time);
    if (liveSystems_.empty()) return;
    ParticleSystem* first = liveSystems_.front();
    first->SetupState(time, frame, context, camera);
    DrawBatch(*container, camera);
    first->RestoreState(context);
}

bool ParticleSystemManagerOpenGL::DrawBatch(PSFXContainerOpenGL& container, Camera* camera)
{
    GLBuffer* alphas = container.GetInstanceBuffer();
    const BufferContainerOpenGL* buffers = container.GetBufferContainer();
    // All systems of a manager share one program container and its layout;
    // the first decides the primitive and blending.
    auto* first = dynamic_cast<ParticleSystemOpenGL*>(liveSystems_.front());
    const BufferForParticleSystemOpenGL* slice = buffers && first ? buffers->GetBufferForSystem(*first) : nullptr;
    const int count = static_cast<int>(liveSystems_.size());
    // One float per live system has to fit: 40 bytes serve ten systems, and an eleventh needs 44,
    // which leaves the whole batch undrawn.
    if (!first || !alphas || !slice || count * static_cast<int>(sizeof(float)) > alphas->GetSize()) return false;

    auto* alphaData = reinterpret_cast<float*>(alphas->GetData());
    for (int i = 0; i < count; ++i) alphaData[i] = liveSystems_[static_cast<std::size_t>(i)]->GetAlpha();
    if (!container.PrepareDraw(*slice, first->UsesPointSprites(), alphaData, count, camera, first->GetEnvironment()))
        return false;

    Stream* stream = container.GetStream();
    if (first->HasAlphaMask()) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    commands_.clear();
    for (int i = 0; i < count; ++i) {
        const auto* system = dynamic_cast<const ParticleSystemOpenGL*>(liveSystems_[static_cast<std::size_t>(i)]);
        if (!system) continue;
        // A system of 100 quads at draw offset 2 gives count 600 and first 1200. The base instance
        // is i, not the command's place in the list, so a skipped system does not shift the alphas
        // of those after it.
        commands_.push_back({static_cast<std::uint32_t>(system->GetVerticesPerParticle() * system->GetParticleCount()),
                             1u, static_cast<std::uint32_t>(system->GetFirstVertex()), static_cast<std::uint32_t>(i)});
    }
    // The commands live in client memory, which GL reads only while no
    // indirect buffer is bound: set the host's aside for the draw.
    GLint hostIndirect = 0;
    glGetIntegerv(GL_DRAW_INDIRECT_BUFFER_BINDING, &hostIndirect);
    if (hostIndirect) stream->BindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    stream->MultiDrawArraysIndirect(first->GetPrimitive(), commands_.data(), static_cast<int>(commands_.size()), 0);
    if (hostIndirect) stream->BindBuffer(GL_DRAW_INDIRECT_BUFFER, static_cast<unsigned>(hostIndirect));
    if (first->HasAlphaMask()) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

} // namespace Marova
