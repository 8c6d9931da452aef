/*
 * Makes towering cumulus by adjusting what the congestus cloud and the common cumulus layer set
 * up. The free function makes the layer, and the layer's CreateCloud makes each cloud with the
 * layer itself as its deck.
 */
#include "ToweringCumulus.h"

#include "CumulusDeckMakers.h"

#include <Welkara/Extension/Configuration.h>

namespace Welkara {

ToweringCumulusCloud::ToweringCumulusCloud(CloudDeck* deck, double randomValue, bool shaderLayout,
                                           bool bindlessIndirect, ThreadCameraStreamData* stream)
    : CumulusCongestusCloud(deck, randomValue, shaderLayout, bindlessIndirect, stream)
{
    // Inherited fields cannot go in the initializer list, so they are overwritten here, once the
    // base constructor has run.
    orientationRadiusFactor = 0.5;
    // Assigned before the lookup, so that 1 stands when the key is not configured.
    flattening = 1.0f;
    Configuration::GetFloat("towering-cumulus-voxel-flattening", flattening);
}

ToweringCumulusCloudLayer::ToweringCumulusCloudLayer(const FrameContext* context)
    : CumulusCloudLayer(context)
{
    ReadTypeSettings("towering-cumulus");
}

CumulusCloud* ToweringCumulusCloudLayer::CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                                                     ThreadCameraStreamData* stream)
{
    return new ToweringCumulusCloud(this, randomValue, shaderLayout, bindlessIndirect, stream);
}

CloudLayer* MakeToweringCumulusCloudLayer(const FrameContext* context)
{
    return new ToweringCumulusCloudLayer(context);
}

} // namespace Welkara
