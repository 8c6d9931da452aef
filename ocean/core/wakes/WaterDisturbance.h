#pragma once
// One analytic disturbance of the water surface: the wake manager keeps a
// list of them, ages them each simulation step and hands the visible ones to
// the renderers, which upload them to their shaders.
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>

#include <cstdint>

namespace Marova {

struct SeaFrame;

class TidalStreamWake;
class WakeGenerator;

// The kind values are uploaded to shaders; they are fixed.
enum WaterDisturbanceKind : std::int32_t {
    KELVIN_WAKE = 0,
    CIRCULAR_WAVE = 1,
    PROP_WASH_SEGMENT = 2,
    LEEWARD_DAMPENER = 3
};

class WaterDisturbance : public MemObject {
public:
    explicit WaterDisturbance(WaterDisturbanceKind disturbanceKind) : kind(disturbanceKind) {}
    virtual ~WaterDisturbance();

    // Ages the disturbance to the given time; false once it has died. The
    // frame gives the sea it stands in.
    virtual bool Update(double time, double unitScale, const SeaFrame& frame) = 0;
    // How far the source has moved since this disturbance was made (never
    // below 0); 0 without a source.
    virtual double GetDistanceTravelled() const;

    Vector3 position;
    double distanceAtCreation = 0.0;  // the source's total distance when made
    WakeGenerator* source = nullptr;  // not owned
    TidalStreamWake* tidalStreamWake = nullptr; // owner of a tidal-stream Kelvin wake
    WaterDisturbanceKind kind;

protected:
    WaterDisturbance(const WaterDisturbance&) = default;
    WaterDisturbance& operator=(const WaterDisturbance&) = default;
};

} // namespace Marova
