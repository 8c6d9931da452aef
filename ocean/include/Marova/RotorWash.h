#pragma once
// The downwash of a hovering rotor: rings of waves spreading from the sea
// point under the rotor, spray thrown outwards and a fading mark on the water
// (three decals used in turn).
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>

namespace Marova {

class Decal;
class Ocean;

class RotorWash : public MemObject {
public:
    static constexpr int kDecalCount = 3;
    static constexpr int kSpeedHistoryLength = 10;

    RotorWash(Ocean* ocean, double rotorDiameter, bool spraysEnabled, bool decalsEnabled);
    // Removes its decals from the ocean and unregisters.
    ~RotorWash();

    RotorWash(const RotorWash&) = delete;
    RotorWash& operator=(const RotorWash&) = delete;

    // position: the rotor; direction: the downwash; velocity: the downwash
    // speed at the rotor (world units per second); time in seconds.
    void Update(const Vector3& position, const Vector3& direction, double velocity, double time);

    // The ocean is going away (and deletes the decals still on the water).
    void DetachOcean();

    Ocean* GetOcean() const { return ocean_; }
    bool IsRegistered() const { return registered_; }
    const Vector3& GetHitPoint() const { return hitPoint_; }
    double GetStrength() const { return strength_; }
    double GetRotorDiameter() const { return rotorDiameter_; }
    Decal* GetDecal(int slot) const { return decals_[slot]; }

private:
    void UpdateDecals(double time, const Vector3& hit, double g);
    void AddSpray(const Vector3& position, const Vector3& direction, double time);

    Vector3 hitPoint_;
    double strength_ = 0.0;
    double rotorDiameter_;
    Ocean* ocean_;                    // not owned
    double lastWaveTime_ = 0.0;
    double lastSprayTime_ = 0.0;
    double wavePeriod_ = 2.0;
    double sprayPeriod_ = 1.0;
    double sprayRadius_;
    double windScale_ = 2.0;
    double maximumVelocity_ = 10.0;
    double sprayParticleSize_ = 10.0;
    double waveDecay_ = 10.0 / 9.0;
    double decalIntensity_ = 2.0;
    float sprayTransparency_ = 0.2f;
    bool spraysEnabled_;
    bool decalsEnabled_;
    bool registered_ = false;
    Decal* decals_[kDecalCount] = {nullptr, nullptr, nullptr};
    double decalStartTimes_[kDecalCount] = {0.0, 0.0, 0.0};
    float decalPeriod_ = 3.0f;
    int decalSlot_ = 0;
    float decalMinimumScale_ = 1.0f;
    float decalMaximumScale_ = 5.0f;
    double randomPhase_ = 0.0;
    double phaseRandomness_ = 0.5;
    Vector3 lastDecalPosition_;
    double lastDecalTime_ = 0.0;
    double decalSpeedLimit_ = 10.0;
    double speedHistory_[kSpeedHistoryLength] = {};
    int speedHistoryIndex_ = 0;
};

} // namespace Marova
