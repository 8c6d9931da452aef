#pragma once
// The wake of a fixed object in a current, such as a buoy: a static Kelvin
// wake downstream of it and an animated decal, both wavering with smooth
// noise.
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>

namespace Marova {

class Decal;
class Ocean;

class TidalStreamWake : public MemObject {
public:
    static constexpr int kNoiseTableSize = 256;

    // length: of the wake (world units); draft of the object; a maximum
    // amplitude of 0 sets no cap; offset: upstream distance of the wake's
    // origin from the object.
    TidalStreamWake(Ocean* ocean, double length, double draft, double maximumAmplitude, double offset,
                    bool decalsEnabled, bool wakeEnabled);
    // Removes its decal, unregisters, and has its Kelvin wake removed.
    ~TidalStreamWake();

    TidalStreamWake(const TidalStreamWake&) = delete;
    TidalStreamWake& operator=(const TidalStreamWake&) = delete;

    // position of the object, direction and speed of the current, time.
    void Update(const Vector3& position, const Vector3& flowDirection, double flowSpeed, double time);

    // The ocean is going away (and deletes the decals still on the water).
    void DetachOcean();
    // The wake manager deleted the Kelvin wake.
    void OnKelvinWakeRemoved() { kelvinAdded_ = false; }

    // Smooth noise in [-1, 1] over the noise table.
    double Noise(double x) const;

    Ocean* GetOcean() const { return ocean_; }
    bool IsRegistered() const { return registered_; }
    bool IsKelvinWakeAdded() const { return kelvinAdded_; }
    Decal* GetDecal() const { return decal_; }
    double GetLength() const { return length_; }

private:
    void UpdateDecal(double time, const Vector3& origin, double intensity, const Vector3& direction,
                     double speed);

    Ocean* ocean_;                     // not owned
    double draft_;
    double maximumAmplitude_;
    double length_;
    bool registered_ = false;
    bool kelvinAdded_ = false;
    double amplitudeVariance_ = 0.0;
    double directionVariance_ = 0.0;
    double amplitudeSpeed_ = 5.0;
    double directionSpeed_ = 0.5;
    double offset_;
    bool decalsEnabled_;
    bool wakeEnabled_;
    float noise_[kNoiseTableSize] = {};
    Decal* decal_ = nullptr;
    float animationScale_ = 0.5f;
};

} // namespace Marova
