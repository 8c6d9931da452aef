#pragma once
// What the wake sources (ship generators, rotor washes, tidal-stream wakes,
// impacts) ask of the ocean they are attached to: to be kept on its lists,
// decals on its water, and where a ray meets its surface. The ocean answers
// through its own implementation (Ocean::GetWakeHost), so that nothing here
// calls the façade above.
#include <Marova/Vector3.h>

#include <cstdint>

namespace Marova {

class Camera;
class Decal;
class RotorWash;
class TidalStreamWake;
class WakeGenerator;

class WakeHost {
public:
    // The lists the ocean detaches its sources from when it goes; removing
    // takes every occurrence.
    virtual void RegisterWakeGenerator(WakeGenerator* generator) = 0;
    virtual void UnregisterWakeGenerator(WakeGenerator* generator) = 0;
    virtual void RegisterRotorWash(RotorWash* rotorWash) = 0;
    virtual void UnregisterRotorWash(RotorWash* rotorWash) = 0;
    virtual void RegisterTidalStreamWake(TidalStreamWake* wake) = 0;
    virtual void UnregisterTidalStreamWake(TidalStreamWake* wake) = 0;

    // As Ocean::AddDecal and Ocean::RemoveDecal.
    virtual Decal* AddDecal(std::uint64_t texture, double size, const Vector3& position) = 0;
    virtual void RemoveDecal(Decal* decal) = 0;

    // As Ocean::GetIntersection: the mean sea surface along a ray, a hit
    // over dry land being no hit.
    virtual bool GetIntersection(const Vector3& origin, const Vector3& direction, Vector3& point,
                                 Camera* camera) = 0;

protected:
    ~WakeHost() = default;
};

} // namespace Marova
