#pragma once
// The factory's makers of the cumulus decks (the factory presets the
// hi-res and sandstorm forms of the congestus deck).

namespace Welkara {

class Atmosphere;
class CloudLayer;

CloudLayer* MakeCumulusMediocrisCloudLayer(Atmosphere* atmosphere);
CloudLayer* MakeCumulusCongestusCloudLayer(Atmosphere* atmosphere);
CloudLayer* MakeToweringCumulusCloudLayer(Atmosphere* atmosphere);

} // namespace Welkara
