#pragma once
// The factory's maker of the thunderstorm deck.

namespace Welkara {

class Atmosphere;
class CloudLayer;

CloudLayer* MakeCumulonimbusCloudLayer(Atmosphere* atmosphere);

} // namespace Welkara
