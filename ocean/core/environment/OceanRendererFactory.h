#pragma once
// How an ocean builds its renderer-specific parts. Each renderer (the
// library's own, or a host's module) fills one of these for the renderer
// types it serves, and OceanRendererRegistry holds them; the ocean calls the
// creators when it initialises (and the water-model creator again when it
// rebuilds the model without GPU help). Every object is made through the library allocator. A null
// creator means the renderer has no such part (the no-renderer type has no
// spray, decals, god rays or lighting model); a creator may also return null
// when it cannot make its object.
#include <Marova/UserShaderList.h>
#include <Marova/WaterModelType.h>

namespace Marova {

class DecalManager;
class Environment;
class GodRays;
class OceanLightingModel;
class ProjectedGrid;
class SprayManager;
class WakeManager;
class WaterModel;

struct OceanRendererFactory {
    ProjectedGrid* (*createGrid)(bool breakingWaves, const UserShaderList& userShaders);
    WakeManager* (*createWakeManager)(Environment* environment, double unitScale, const UserShaderList& userShaders);
    SprayManager* (*createSprayManager)(Environment* environment, const UserShaderList& userShaders);
    DecalManager* (*createDecalManager)(Environment* environment, const UserShaderList& userShaders);
    GodRays* (*createGodRays)(Environment* environment);
    WaterModel* (*createWaterModel)(Environment* environment, WaterModelType type, int quality);
    OceanLightingModel* (*createLightingModel)(Environment* environment);
};

} // namespace Marova
