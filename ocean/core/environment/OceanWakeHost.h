/*
 * Adapts an Ocean to the WakeHost interface, so that wake code can register its sources, place
 * decals and intersect the surface through that interface without including the ocean's own
 * header.
 */
#pragma once
// The ocean as its wake sources see it: each call goes to the ocean's own.
#include <Marova/MemObject.h>

#include "wakes/WakeHost.h"

namespace Marova {

class Ocean;

class OceanWakeHost final : public MemObject, public WakeHost {
public:
    explicit OceanWakeHost(Ocean& ocean) : ocean_(ocean) {}

    void RegisterWakeGenerator(WakeGenerator* generator) override;
    void UnregisterWakeGenerator(WakeGenerator* generator) override;
    void RegisterRotorWash(RotorWash* rotorWash) override;
    void UnregisterRotorWash(RotorWash* rotorWash) override;
    void RegisterTidalStreamWake(TidalStreamWake* wake) override;
    void UnregisterTidalStreamWake(TidalStreamWake* wake) override;
    Decal* AddDecal(std::uint64_t texture, double size, const Vector3& position) override;
    void RemoveDecal(Decal* decal) override;
    bool GetIntersection(const Vector3& origin, const Vector3& direction, Vector3& point, Camera* camera) override;

private:
    // Held by reference and not owned: the ocean must outlive this object, which cannot be pointed
    // at another one.
    Ocean& ocean_;
};

} // namespace Marova
