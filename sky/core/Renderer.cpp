/*
 * Sets up and tears down a Renderer and classifies its back-end by type number. Without a bound
 * table, Table falls back to an empty one, so it can return a reference in every state.
 */
#include <Welkara/Extension/Renderer.h>

#include "ReducedResolutionTarget.h"
#include "RendererBackEnd.h"

#include <Welkara/Allocator.h>
#include <Welkara/Extension/Renderable.h>

#include <new>

namespace Welkara {

namespace {

const WelkaraBackend::FunctionTable kEmptyTable{};

} // namespace

Renderer::Renderer(ThreadCameraStreamData* owner) : owner_(owner)
{
    void* block = GetDefaultAllocator()->Allocate(sizeof(RendererRenderableListener));
    if (block) listener_ = new (block) RendererRenderableListener(this);
    HoldRendererBackEnd();
}

Renderer::~Renderer()
{
    // The targets go first, since their destructors call back into this renderer and need the
    // back-end still held.
    for (ReducedResolutionTarget* target : reducedTargets_) delete target;
    // These renderables are still alive and must forget the listener before it is freed.
    for (Renderable* renderable : registered_) renderable->RemoveListener(listener_);
    ReleaseRendererBackEnd();
    if (listener_) {
        listener_->~RendererRenderableListener();
        GetDefaultAllocator()->Free(listener_);
    }
}

const WelkaraBackend::FunctionTable& Renderer::Table() const
{
    return table_ ? *table_ : kEmptyTable;
}

bool Renderer::IsOpenGL() const
{
    return rendererType_ == 0 || rendererType_ == 5;
}

bool Renderer::IsDirect3D() const
{
    // True for types 1 to 3: type 0 becomes -1, which the cast turns into a huge number.
    return static_cast<unsigned>(rendererType_ - 1) <= 2u;
}

bool Renderer::CanDrawBindlessInstanced()
{
    return IsOpenGL() && HasInstancing() && HasBindlessTextures() && HasUBOs() && HasSSBOs() && Has64BitSupport();
}

bool Renderer::DrawsLighterSkyAboveBand() { return RasterizesOnHost(); }

bool Renderer::SharesCloudCardTexture() { return RasterizesOnHost(); }

bool Renderer::FadesCloudCardsAsMedium() { return RasterizesOnHost(); }

} // namespace Welkara
