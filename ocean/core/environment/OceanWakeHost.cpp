/*
 * Forwards each call a wake source makes to the Ocean it was built for, adding no lock, check or
 * state of its own, so argument rules and locking are those of the Ocean method.
 */
#include "OceanWakeHost.h"

#include <Marova/Ocean.h>

namespace Marova {

void OceanWakeHost::RegisterWakeGenerator(WakeGenerator* generator) { ocean_.RegisterWakeGenerator(generator); }

void OceanWakeHost::UnregisterWakeGenerator(WakeGenerator* generator) { ocean_.UnregisterWakeGenerator(generator); }

void OceanWakeHost::RegisterRotorWash(RotorWash* rotorWash) { ocean_.RegisterRotorWash(rotorWash); }

void OceanWakeHost::UnregisterRotorWash(RotorWash* rotorWash) { ocean_.UnregisterRotorWash(rotorWash); }

void OceanWakeHost::RegisterTidalStreamWake(TidalStreamWake* wake) { ocean_.RegisterTidalStreamWake(wake); }

void OceanWakeHost::UnregisterTidalStreamWake(TidalStreamWake* wake) { ocean_.UnregisterTidalStreamWake(wake); }

Decal* OceanWakeHost::AddDecal(std::uint64_t texture, double size, const Vector3& position)
{
    return ocean_.AddDecal(texture, size, position);
}

void OceanWakeHost::RemoveDecal(Decal* decal) { ocean_.RemoveDecal(decal); }

// Ocean::GetIntersection locks the ocean's mutex itself, and returns false without touching point
// when the ray misses or meets dry land.
bool OceanWakeHost::GetIntersection(const Vector3& origin, const Vector3& direction, Vector3& point, Camera* camera)
{
    return ocean_.GetIntersection(origin, direction, point, camera);
}

} // namespace Marova
