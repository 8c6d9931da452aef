#pragma once
// The factory's makers of the two stratocumulus decks.

namespace Welkara {

class CloudLayer;
struct FrameContext;

CloudLayer* MakeStratocumulusCloudLayer(const FrameContext* context);
CloudLayer* MakeStratocumulusParticleCloudLayer(const FrameContext* context);

} // namespace Welkara
