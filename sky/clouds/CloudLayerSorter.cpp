/*
 * Puts the decks enabled for one stream into drawing order. BuildLayerList refills the list from
 * the table and Sort then reorders it in place, so a rebuilt list has to be sorted again before it
 * is drawn from. The comparison reads each deck's present altitude and thickness.
 */
#include "CloudLayerSorter.h"

#include "InsertionSort.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/CloudDeck.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

double SquaredDistanceToNearestPlanePoint(CloudDeck* layer, Camera* camera, ThreadCameraStreamData* stream)
{
    double x = 0.0, y = 0.0, z = 0.0;
    layer->GetNearestPlanePoint(&x, &y, &z, camera, stream);
    // The square orders distances as the distance itself would, without a root.
    return (Vector3(x, y, z) - camera->GetPosition()).SquaredLength();
}

bool Within(double value, double low, double high)
{
    return low <= value && value <= high;
}

} // namespace

bool CloudLayerCompare::operator()(CloudDeck* a, CloudDeck* b) const
{
    if (!a || !b || a == b) return false;
    const double aLow = a->GetWorkingBaseAltitude(), aHigh = aLow + a->GetThickness();
    const double bLow = b->GetWorkingBaseAltitude(), bHigh = bLow + b->GetThickness();
    // Bands that only touch count as overlapping: 1000 to 1500 and 1500 to 2000 do.
    const bool overlap = Within(aHigh, bLow, bHigh) || Within(aLow, bLow, bHigh) || Within(bHigh, aLow, aHigh) ||
                         Within(bLow, aLow, aHigh);
    const bool wraps = a->GetWrapAroundCamera() || b->GetWrapAroundCamera();
    if (!camera_) return false;
    if (strictWeak_ || (overlap && !wraps)) {
        return SquaredDistanceToNearestPlanePoint(a, camera_, stream_) >
               SquaredDistanceToNearestPlanePoint(b, camera_, stream_);
    }
    const double h = camera_->GetAltitude();
    // With the camera at 3000, a deck from 1000 to 1500 is 1500 away and one from 5000 to 5200 is
    // 2000 away, so the upper is drawn first.
    const double dA = std::min(std::fabs(h - aLow), std::fabs(h - aHigh));
    const double dB = std::min(std::fabs(h - bLow), std::fabs(h - bHigh));
    return dA > dB;
}

void CloudLayerSorter::BuildLayerList(const AtmosphericConditions::CloudLayerTable& table,
                                      ThreadCameraStreamData* stream)
{
    layers_.clear();
    for (const auto& entry : table)
        if (entry.second->IsEnabledFor(stream)) layers_.push_back(CloudDeck::Of(entry.second));
}

void CloudLayerSorter::Sort(Camera* camera, bool strictWeak, ThreadCameraStreamData* stream)
{
    InsertionSort(layers_.begin(), layers_.end(), CloudLayerCompare(camera, strictWeak, stream));
}

} // namespace Welkara
