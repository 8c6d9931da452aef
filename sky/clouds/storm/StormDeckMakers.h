#pragma once
// The factory's maker of the thunderstorm deck.

namespace Welkara {

struct FrameContext;
class CloudLayer;

CloudLayer* MakeCumulonimbusCloudLayer(const FrameContext* context);

} // namespace Welkara
