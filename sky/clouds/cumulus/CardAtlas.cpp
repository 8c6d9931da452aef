#include "CardAtlas.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

namespace {

const float kNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

CardAtlas::~CardAtlas()
{
    if (texture_ && renderer_) renderer_->ReleaseRenderTexture(texture_);
}

bool CardAtlas::Allocate(int width, int height, CardShelves::Region* out)
{
    if (!texture_ && !failed_) {
        // Cleared whole once: the texels between regions are never drawn.
        failed_ = !renderer_ || !renderer_->InitRenderTexture(GetSide(), GetSide(), &texture_, "Welkara::CardAtlas");
        if (failed_) {
            texture_ = nullptr;
        } else {
            renderer_->MakeRenderTextureCurrent(texture_, false);
            renderer_->ClearScreen(kNone);
            renderer_->BindRenderTexture(texture_, nullptr);
        }
    }
    if (!texture_ || !shelves_.Allocate(width, height, out)) return false;
    ++regions_;
    return true;
}

void CardAtlas::BeginCapture(const CardShelves::Region& region)
{
    // With the free texels to its right and above: a larger card there
    // before may have left its puffs in them.
    renderer_->MakeRenderTextureRegionCurrent(texture_, region.x, region.y, region.width + 1, region.height + 1);
    renderer_->ClearScreen(kNone);
    renderer_->MakeRenderTextureRegionCurrent(texture_, region.x, region.y, region.width, region.height);
}

void CardAtlas::EndCapture(Camera* camera)
{
    renderer_->BindRenderTexture(texture_, camera);
}

void* CardAtlas::GetTextureHandle() const
{
    void* handle = nullptr;
    if (texture_) renderer_->GetRenderTextureTextureHandle(texture_, &handle);
    return handle;
}

} // namespace Welkara
