// The ocean's Direct3D 9 device-loss protocol: every part lets go of what it
// keeps in the default pool before the host resets the device, and rebuilds
// it afterwards.
#include <Marova/Ocean.h>

#include "decals/DecalManager.h"
#include "godrays/GodRays.h"
#include "base/MutexLock.h"
#include "grid/ProjectedGrid.h"
#include "particles/SprayManager.h"
#include "wakes/WakeManager.h"
#include "water/WaterModel.h"

namespace Marova {

void Ocean::D3D9DeviceLost()
{
    MutexLock lock(mutex_);
    if (grid_) grid_->D3D9DeviceLost();  // the water model and the depth textures too
    if (wakeManager_) wakeManager_->D3D9DeviceLost();
    if (sprayManager_) sprayManager_->D3D9DeviceLost();
    if (decalManager_) decalManager_->D3D9DeviceLost();
    if (godRays_) godRays_->D3D9DeviceLost();
}

void Ocean::D3D9DeviceReset()
{
    MutexLock lock(mutex_);
    if (grid_) grid_->D3D9DeviceReset();
    if (wakeManager_) wakeManager_->D3D9DeviceReset();
    if (sprayManager_) sprayManager_->D3D9DeviceReset();
    if (decalManager_) decalManager_->D3D9DeviceReset();
    if (godRays_) godRays_->D3D9DeviceReset();
    // A GPU back-end made the water model recreate its textures.
    if (godRays_ && GetWaterModel()) {
        void* slopeFoam = nullptr;
        void* displacement = nullptr;
        GetWaterModel()->GetTextures(slopeFoam, displacement);
        godRays_->SetTextures(slopeFoam, displacement);
    }
}

} // namespace Marova
