/*
 * Builds and frees a deck's data for one stream, which owns its cull set and the clouds in its
 * list but not the stream or the deck.
 */
#include <Welkara/Extension/CloudLayerTcsUserData.h>

#include "CloudLayerCullSet.h"

#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/Configuration.h>

namespace Welkara {

CloudLayerTcsUserData::CloudLayerTcsUserData(ThreadCameraStreamData* owner, CloudLayer* deck)
    : stream(owner), layer(deck)
{
    Configuration::GetBool("pre-init-clouds", preInitClouds);
    cullSet = new CloudLayerCullSet(deck);
}

CloudLayerTcsUserData::~CloudLayerTcsUserData()
{
    delete cullSet;
    for (Cloud* cloud : clouds) delete cloud;
}

} // namespace Welkara
