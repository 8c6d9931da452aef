#pragma once
// The wake of one moving ship. The host makes it with the ship's parameters
// and calls Update every frame with the ship's position, heading and speed;
// the generator turns that motion into disturbances in the ocean's wake
// manager: a bow wave travelling with the ship, Kelvin wake segments dropped
// behind the stern, a chain of prop-wash segments behind the propeller, a
// leeward dampener along the hull, and bow and hull sprays.
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>
#include <Marova/WakeGeneratorParameters.h>

namespace Marova {

class Environment;
class Ocean;

class WakeGenerator : public MemObject {
public:
    // A null ocean is reported and leaves the generator inert.
    WakeGenerator(Ocean* ocean, const WakeGeneratorParameters& parameters);
    // Unregisters from the ocean and removes the generator's disturbances.
    ~WakeGenerator();

    WakeGenerator(const WakeGenerator&) = delete;
    WakeGenerator& operator=(const WakeGenerator&) = delete;

    // position and heading in world coordinates, speed in world units per
    // second, time in seconds. suppressPropWash stops laying and refreshing
    // wash segments (while Kelvin segments continue).
    void Update(const Vector3& position, const Vector3& heading, double speed, double time,
                bool suppressPropWash = false);

    // The ocean is going away: forget it (and no longer count as registered).
    void DetachOcean();
    // The wake manager deleted the generator's static disturbances.
    void OnStaticsRemoved() { staticsAdded_ = false; }

    // Generators registered with an ocean, process-wide.
    static int GetRegisteredCount();

    const WakeGeneratorParameters& GetParameters() const { return parameters_; }
    Ocean* GetOcean() const { return ocean_; }
    // The ocean's environment; null without either.
    Environment* GetEnvironment() const;
    const Vector3& GetPosition() const { return position_; }
    const Vector3& GetSternPoint() const { return sternPoint_; }
    const Vector3& GetPropellerPoint() const { return propellerPoint_; }
    double GetVelocity() const { return velocity_; }
    double GetTotalDistance() const { return totalDistance_; }
    // Distance per extra step of prop-wash decimation; 0 switches it off.
    double GetDecimationDistance() const { return decimationDistance_; }
    void SetDecimationDistance(double distance) { decimationDistance_ = distance; }
    int GetSegmentCount() const { return segmentCount_; }
    bool IsRegistered() const { return registered_; }
    bool AreStaticsAdded() const { return staticsAdded_; }

private:
    bool IsNearAnyCamera(const Vector3& point, double distance) const;
    void LayWashSegment(const Vector3& position, const Vector3& heading, double time);
    void AddSprays(const Vector3& position, const Vector3& heading, double speed, double time);

    WakeGeneratorParameters parameters_;
    Vector3 position_;
    Vector3 sternPoint_;
    Vector3 propellerPoint_;
    Vector3 previousPosition_;
    Vector3 lastWashPoint_;
    Vector3 previousWashPoint_;
    Vector3 positionAtLastWash_;
    Vector3 lastKelvinPosition_;
    double velocity_ = 0.0;
    double totalDistance_ = 0.0;
    Ocean* ocean_;                   // not owned
    double lastSprayTime_ = 0.0;
    double decimationDistance_ = 0.0;
    bool firstSegment_ = true;
    bool registered_ = false;
    bool staticsAdded_ = false;
    int segmentCount_ = 0;
    int lastSegmentIndex_ = -1;
    double hullSpeed_ = 0.0;
    double minimumSegmentLength_ = 0.0;
    double waveDecay_ = 1.0 / 3.0;
    double sprayPositionVariation_ = 2.0;
    double curveFactor_ = 2.0;
    double sprayCullDistance_ = 1000.0;
    double gravity_ = 9.81;
    double maximumDistanceSquared_ = 0.0;
    int distanceThreshold_ = 0;
};

} // namespace Marova
