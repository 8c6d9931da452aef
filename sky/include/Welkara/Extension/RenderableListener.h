#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Told when a Renderable it registered with is being destroyed.

namespace Welkara {

class Renderable;

class RenderableListener {
public:
    virtual ~RenderableListener() = default;
    virtual void RenderableBeingDeleted(Renderable* renderable) = 0;
};

} // namespace Welkara
