#pragma once
// An expanding ring wave, as an impact or a rotor's downwash raises. Its
// amplitude decays with the radius and it dies below the minimum amplitude.
#include "WaterDisturbance.h"

namespace Marova {

class CircularWave : public WaterDisturbance {
public:
    // Reads the process-wide circular-wave settings again.
    CircularWave();
    CircularWave(const CircularWave&) = default;
    CircularWave& operator=(const CircularWave&) = default;

    bool Update(double time, double unitScale, const SeaFrame& frame) override;

    double amplitude = 0.0;      // current
    double expansionSpeed = 0.0;
    double wavelength = 0.0;
    double creationTime = 0.0;
    double radius = 0.0;         // current
    double initialRadius = 0.0;
    double decay = 0.0;          // exponent of the fall-off with radius
    Vector3 velocity;            // kept for the renderers
};

} // namespace Marova
