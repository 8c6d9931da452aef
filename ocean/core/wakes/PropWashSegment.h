#pragma once
// One piece of the foam trail behind a propeller. Consecutive segments of a
// source form a chain: each one's delta vector points to the previous one.
#include "WaterDisturbance.h"

namespace Marova {

class PropWashSegment : public WaterDisturbance {
public:
    // Reads the process-wide prop-wash settings again.
    PropWashSegment();
    PropWashSegment(const PropWashSegment&) = default;
    PropWashSegment& operator=(const PropWashSegment&) = default;

    bool Update(double time, double unitScale, const SeaFrame& frame) override;

    Vector3 deltaVector;         // towards the previous segment
    double shipLength = 0.0;
    double sourceWidth = 0.0;
    double width = 0.0;          // computed
    double washLength = 0.0;
    double fadeTime = 0.0;
    double creationTime = 0.0;
    double refreshTime = 0.0;
    double lastUpdateTime = 0.0; // 0 until the first update
    int index = 0;               // per source, in laying order
    double alphaStart = 0.0;     // computed
    double alphaEnd = 0.0;
    Vector3 driftVelocity;
    double driftScale = 0.0;
};

} // namespace Marova
