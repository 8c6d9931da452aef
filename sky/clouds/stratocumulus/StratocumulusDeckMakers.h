#pragma once
// The factory's makers of the two stratocumulus decks.

namespace Welkara {

struct FrameContext;
class CloudLayer;

CloudLayer* MakeStratocumulusCloudLayer(const FrameContext* context);
CloudLayer* MakeStratocumulusParticleCloudLayer(const FrameContext* context);

} // namespace Welkara
