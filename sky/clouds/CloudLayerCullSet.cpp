/*
 * Decides what of a deck can be skipped in one stream. Update first settles the whole deck, by its
 * enabled state and its box, and goes on to the single clouds only when the deck survives and is
 * not of the kind culled as a whole.
 */
#include "CloudLayerCullSet.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>

namespace Welkara {

CloudLayerCullSet::CloudLayerCullSet(CloudLayer* layer)
    : layer_(CloudDeck::Of(layer))
{
}

CloudLayerCullSet::~CloudLayerCullSet() = default;

void CloudLayerCullSet::Update(Camera* camera, Camera* frustumCamera, ThreadCameraStreamData* stream)
{
    const bool enabled = layer_->IsEnabledFor(stream);
    if (layer_->IsCulledAsWhole()) {
        if (enabled && !layer_->IsBoxOutsideFrustum(camera, frustumCamera, stream)) {
            culled_ = false;
            return;
        }
    } else if (enabled) {
        if (!layer_->IsCullingEnabled() || !layer_->IsBoxOutsideFrustum(camera, frustumCamera, stream)) {
            culled_ = false;
            // The bits must match the cloud list before the loop below writes them by index.
            ResizeBits(stream);
            const WkVector<Cloud*>& clouds = layer_->GetStreamData(layer_->ResolveStream(stream))->clouds;
            // Against the frustum the deck is culled with: the shadow map's
            // is the light's, which holds clouds the view does not.
            Camera* cull = frustumCamera ? frustumCamera : camera;
            for (std::size_t i = 0; i < clouds.size(); ++i) cloudCulled_[i] = clouds[i]->IsCulled(cull, stream);
            return;
        }
    }
    // Reached when the deck is disabled or its box is outside; the cloud bits keep their former
    // values.
    culled_ = true;
}

void CloudLayerCullSet::ResizeBits(ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = layer_->GetStreamData(layer_->ResolveStream(stream));
    const std::size_t count = data ? data->clouds.size() : 0;
    // With an equal count the old bits stay, even if the clouds themselves were exchanged.
    if (count == cloudCulled_.size()) return;
    cloudCulled_.assign(count, false);
}

} // namespace Welkara
