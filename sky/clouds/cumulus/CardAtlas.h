#pragma once
// One texture a stream's cloud cards share, each drawn into a region of it
// (CardShelves). On a rasterizer on the host, each change of target has the
// drawing thread wait while the work queued for the last one is rasterized,
// a small texture's on few of the rasterizer's threads: the cards a frame
// draws anew, one after another (CumulusCloud::PrepareToDraw), go into this
// one target and are rasterized together.
#include "CardShelves.h"

namespace Welkara {

class Camera;
class Renderer;

class CardAtlas {
public:
    // A texture of side x side texels, made when the first region is asked
    // for.
    CardAtlas(Renderer* renderer, int side) : renderer_(renderer), shelves_(side) {}
    ~CardAtlas();
    CardAtlas(const CardAtlas&) = delete;
    CardAtlas& operator=(const CardAtlas&) = delete;

    // A region for a card of the size: false when there is no room, or no
    // texture.
    bool Allocate(int width, int height, CardShelves::Region* out);
    void Free(const CardShelves::Region& region)
    {
        shelves_.Free(region);
        --regions_;
    }
    // The regions cards hold.
    int GetRegionCount() const { return regions_; }
    // Starts drawing into the region, cleared.
    void BeginCapture(const CardShelves::Region& region);
    // Ends it: the framebuffer and viewport of before come back.
    void EndCapture(Camera* camera);
    // The texture to sample, null when there is none.
    void* GetTextureHandle() const;
    int GetSide() const { return shelves_.GetSide(); }

private:
    Renderer* renderer_;
    CardShelves shelves_;
    void* texture_ = nullptr;
    bool failed_ = false;
    int regions_ = 0;
};

} // namespace Welkara
