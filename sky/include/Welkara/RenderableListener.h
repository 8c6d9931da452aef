#pragma once
// Told when a Renderable it registered with is being destroyed.

namespace Welkara {

class Renderable;

class RenderableListener {
public:
    virtual ~RenderableListener() = default;
    virtual void RenderableBeingDeleted(Renderable* renderable) = 0;
};

} // namespace Welkara
