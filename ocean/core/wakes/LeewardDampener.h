#pragma once
// The calm water along the lee side of a hull, between its bow and stern
// points. It lives exactly as long as its generator.
#include "WaterDisturbance.h"

namespace Marova {

class LeewardDampener : public WaterDisturbance {
public:
    // Reads "max-leeward-dampening-velocity" again.
    LeewardDampener();
    LeewardDampener(const LeewardDampener&) = default;
    LeewardDampener& operator=(const LeewardDampener&) = default;

    bool Update(double time, double unitScale, const SeaFrame& frame) override;

    // The ship speed at which dampening is full, in metres per second
    // ("max-leeward-dampening-velocity", shared by every dampener).
    static double GetMaximumDampeningVelocity();

    Vector3 bowPoint;
    Vector3 sternPoint;
    float velocityDampening = 1.0f; // 1: none, 0: full
};

} // namespace Marova
