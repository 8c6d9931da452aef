#pragma once
// The factory's makers of the two stratocumulus decks.

namespace Welkara {

class Atmosphere;
class CloudLayer;

CloudLayer* MakeStratocumulusCloudLayer(Atmosphere* atmosphere);
CloudLayer* MakeStratocumulusParticleCloudLayer(Atmosphere* atmosphere);

} // namespace Welkara
