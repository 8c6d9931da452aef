#pragma once
// One V-shaped ship wake segment. Segments dropped behind a ship decay with
// the distance the ship has travelled since; a static wake (the bow wave, or
// the wake of a fixed object in a current) is refreshed by its owner each
// frame instead of ageing.
#include "WaterDisturbance.h"

namespace Marova {

class KelvinWake : public WaterDisturbance {
public:
    // Reads the process-wide Kelvin settings again, and the foam scale.
    KelvinWake();
    KelvinWake(const KelvinWake&) = default;
    KelvinWake& operator=(const KelvinWake&) = default;

    bool Update(double time, double unitScale, const SeaFrame& frame) override;

    // The share of the foam scale the wake shows at its ship's speed: 0 at or
    // below the generator's minimum foam speed (0 without a generator),
    // rising straight to 1 at its maximum (1 without a generator); never
    // negative. Every renderer writes foamScale times this.
    double GetFoamFactor() const;

    double amplitude = 0.0;
    double speed = 0.0;
    double decay = 0.0;
    double creationTime = 0.0;
    bool isStatic = false;
    Vector3 shipPosition;        // static wakes: the point the wake hangs from
    float foamScale = 1.0f;
    float hullWakeWidth = 0.0f;
    float hullWakeLength = 0.0f;
};

} // namespace Marova
