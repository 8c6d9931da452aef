/*
 * Keeps one back-end target and reuses it until the size asked for changes. The calls after Begin
 * check target_ and pass over a null one.
 */
#include "ReducedResolutionTarget.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

ReducedResolutionTarget::~ReducedResolutionTarget()
{
    if (target_) renderer_->ReleaseRenderTarget(target_);
}

bool ReducedResolutionTarget::Begin(int divisor)
{
    int x = 0, y = 0, width = 0, height = 0;
    renderer_->GetViewport(&x, &y, &width, &height);
    if (divisor < 1 || width <= 0 || height <= 0) return false;
    // Rounds up, so the target covers the whole viewport and has at least one pixel: 1921 at
    // divisor 2 gives 961.
    width = (width + divisor - 1) / divisor;
    height = (height + divisor - 1) / divisor;
    if (!target_ || width != width_ || height != height_) {
        if (target_) renderer_->ReleaseRenderTarget(target_);
        // Cleared first, so a back-end that makes nothing leaves null here and not the released
        // pointer.
        target_ = nullptr;
        renderer_->InitRenderTarget(width, height, &target_);
        width_ = width;
        height_ = height;
    }
    if (!target_) return false;
    renderer_->MakeRenderTargetCurrent(target_);
    return true;
}

void ReducedResolutionTarget::DrawnAtDepth(float depth)
{
    if (target_) renderer_->SetRenderTargetDrawnDepth(target_, depth);
}

void ReducedResolutionTarget::End()
{
    if (target_) renderer_->RestoreRenderTarget(target_);
}

bool ReducedResolutionTarget::CopyInto(void* renderTexture)
{
    return target_ && renderer_->CopyRenderTargetInto(target_, renderTexture);
}

} // namespace Welkara
