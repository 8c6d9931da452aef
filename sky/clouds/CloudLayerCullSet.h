#pragma once
// The frustum-culling result of one deck in one camera stream: whether the
// whole deck is culled and one bit per cloud of the stream's list. The deck's
// UpdateCullSet fills it; its Draw consumes it.
#include <Welkara/MemObject.h>

#include <vector>

namespace Welkara {

class Camera;
class CloudDeck;
class CloudLayer;
class ThreadCameraStreamData;

class CloudLayerCullSet : public MemObject {
public:
    explicit CloudLayerCullSet(CloudLayer* layer);
    virtual ~CloudLayerCullSet();

    // A deck culled as a whole is visible when enabled and its box meets the
    // frustum. Any other enabled deck is visible when culling is off or its box
    // meets the frustum, and then every cloud's bit is rewritten, each cloud
    // culled against the frustum camera's view (the camera's when there is
    // none). A deck not enabled for the stream is culled.
    void Update(Camera* camera, Camera* frustumCamera, ThreadCameraStreamData* stream);
    // When the stream's cloud count differs from the bit count, resizes the
    // bits to it with every bit clear.
    void ResizeBits(ThreadCameraStreamData* stream);

    bool IsCulled() const { return culled_; }
    void ClearCulled() { culled_ = false; }
    void SetCulled() { culled_ = true; }
    std::vector<bool>& GetBits() { return cloudCulled_; }

private:
    bool culled_ = false;
    CloudDeck* layer_;
    std::vector<bool> cloudCulled_;
};

} // namespace Welkara
