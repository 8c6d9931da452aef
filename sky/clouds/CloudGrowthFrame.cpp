/*
 * Fills the snapshot in one pass through the constructor: the camera basis, then the deck's place,
 * then the wind and the clock, with the defaults left standing for whatever the stream or the
 * context lacks.
 */
#include "CloudGrowthFrame.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/FrameContext.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

CloudGrowthFrame::CloudGrowthFrame(CloudLayer& deck, const FrameContext& context, ThreadCameraStreamData* stream)
    : basis(stream->GetCamera()->GetBasis3x3())
{
    if (const CloudLayerTcsUserData* data = deck.GetStreamData(stream)) {
        centerX = data->centerX;
        centerZ = data->centerZ;
        altitude = data->altitude;
    }
    if (AtmosphericConditions* conditions = context.conditions) {
        // The altitude must be read before this call, because the wind is taken at that height.
        conditions->GetWindAtAltitude(&windSpeed, &windDirection, altitude);
        if (MillisecondTimer* timer = conditions->GetMillisecondTimer()) nowMs = timer->GetMilliseconds();
    }
}

} // namespace Welkara
