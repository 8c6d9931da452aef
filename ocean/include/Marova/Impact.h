#pragma once
// An object striking the water: one ring wave whose height follows the
// impact's energy, and a burst of spray. Keeps no registration with the
// ocean; trigger it as often as objects strike.
#include <Marova/Vector3.h>

namespace Marova {

class Ocean;

class Impact {
public:
    // size: radius of the spray burst (world units); mass in kilograms. An
    // impact whose size or mass is not a finite number of 0 or more is
    // reported and triggers nothing.
    Impact(Ocean* ocean, double size, double mass, bool spraysEnabled, double spraySpeedScale);

    // position and direction of travel, speed (world units per second) and
    // time of the strike, on the clock the sea is given (Ocean::UpdateSimulation):
    // a ring whose time has not come waits for it. Nothing for a speed of 0 or
    // less, nor when the sea refuses the ring (its time more than
    // "wake-circular-wave-max-time-ahead" seconds, 60 by default, ahead of the
    // sea's clock, or "wake-max-waiting-circular-waves" rings, 100, waiting
    // already; the first refusal of each kind is reported). A time that is
    // not a finite number is reported and ignored.
    void Trigger(const Vector3& position, const Vector3& direction, double speed, double time);

    // The energy of a strike at the given speed, as the ring wave gets it.
    double ComputeEnergy(double speed) const;

    const Vector3& GetHitPoint() const { return hitPoint_; }
    double GetLastSpeed() const { return lastSpeed_; }

private:
    Vector3 hitPoint_;
    double lastSpeed_ = 0.0;
    double size_;
    Ocean* ocean_;                     // not owned
    bool spraysEnabled_;
    int sprayCount_ = 10;
    double energyScale_ = 1e-5;
    double spraySpeedScale_;
    double mass_;
    double maximumEnergy_ = 20.0;
    double sprayPositionVariation_ = 1.0;
    float sprayTransparency_ = 0.2f;
    double waveDecay_ = 1.0 / 3.0;
    bool usable_ = true;               // the size and mass can make a ring
};

} // namespace Marova
