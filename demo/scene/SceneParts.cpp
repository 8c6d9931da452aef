/*
 * Creates, lists and tears down the scene's shared parts.
 */
#include "SceneParts.h"

#include "JobPool.h"
#include "ReflectionManager.h"
#include "SkyFileNotices.h"
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "models/CruiseShip.h"
#include "models/Helicopter.h"
#include "terrain/TerrainManager.h"

#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>

Marova::MAROVA_LAZY<Marova::BreakingWavesParameters> g_breakingWaves;

SceneParts::SceneParts() : skyNotices(std::make_unique<SkyFileNotices>()) {}

// Defined here, where the included headers complete the types that the header only declares and
// its unique_ptr members must delete.
SceneParts::~SceneParts() = default;

std::array<Model3D*, 4> SceneParts::Models() const
{
    return {cruiseShip.get(), containerShip.get(), buoy.get(), helicopter.get()};
}

void SceneParts::ReleaseOcean()
{
    delete ocean;
    delete oceanEnvironment;
    delete oceanLoader;
    // Nulled so that HasWater turns false and a repeated call deletes nothing.
    ocean = nullptr;
    oceanEnvironment = nullptr;
    oceanLoader = nullptr;
}
