#pragma once
// The factory's makers of the flat decks.

namespace Welkara {

class CloudLayer;
struct FrameContext;

CloudLayer* MakeCirroCumulusCloudLayer(const FrameContext* context);
CloudLayer* MakeCirrusCloudLayer(const FrameContext* context);
CloudLayer* MakeStratusCloudLayer(const FrameContext* context);

} // namespace Welkara
