#pragma once
// The factory's makers of the cumulus decks (the factory presets the
// hi-res and sandstorm forms of the congestus deck).

namespace Welkara {

class CloudLayer;
struct FrameContext;

CloudLayer* MakeCumulusMediocrisCloudLayer(const FrameContext* context);
CloudLayer* MakeCumulusCongestusCloudLayer(const FrameContext* context);
CloudLayer* MakeToweringCumulusCloudLayer(const FrameContext* context);

} // namespace Welkara
