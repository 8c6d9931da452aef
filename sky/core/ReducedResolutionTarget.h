#pragma once
// The back-end's render target at a fraction of the viewport's size, into
// which the Renderer draws the renderables that allow it. Starting it makes
// a target of the viewport's size divided by the divisor (again when either
// changed); ending composites it into the framebuffer (the back-end's side:
// WelkaraGL::RenderTargetGL). A back-end without render targets leaves the
// drawing where it was.
namespace Welkara {

class Renderer;

class ReducedResolutionTarget {
public:
    explicit ReducedResolutionTarget(Renderer* renderer) : renderer_(renderer) {}
    ~ReducedResolutionTarget();
    ReducedResolutionTarget(const ReducedResolutionTarget&) = delete;
    ReducedResolutionTarget& operator=(const ReducedResolutionTarget&) = delete;

    // False when the back-end made no target of that size.
    bool Begin(int divisor);
    // What the run started by Begin draws lies at this depth in normalised
    // device coordinates.
    void DrawnAtDepth(float depth);
    void End();
    // Lays what End composited over the render texture; false when the
    // back-end did not.
    bool CopyInto(void* renderTexture);

private:
    Renderer* renderer_;
    void* target_ = nullptr;
    int width_ = 0, height_ = 0;
};

} // namespace Welkara
