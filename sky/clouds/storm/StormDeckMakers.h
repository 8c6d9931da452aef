#pragma once
// The factory's maker of the thunderstorm deck.

namespace Welkara {

class CloudLayer;
struct FrameContext;

CloudLayer* MakeCumulonimbusCloudLayer(const FrameContext* context);

} // namespace Welkara
