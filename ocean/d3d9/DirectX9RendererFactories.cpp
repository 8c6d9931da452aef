// The Direct3D 9 renderer's entries in the renderer registries, for
// DIRECTX9 and DIRECTX9_EX.
#include "BuiltInRenderers.h"

#include "EnvironmentDirectX9.h"
#include "effects/DecalManagerDirectX9.h"
#include "effects/GodRaysDirectX9.h"
#include "effects/SprayManagerDirectX9.h"
#include "effects/WakeManagerDirectX9.h"
#include "grid/FFTWaterModelDirectX9.h"
#include "grid/OceanLightingModelDirectX9.h"
#include "grid/ProjectedGridDirectX9.h"

#include <new>

namespace Marova {

namespace {

// The user shader list is accepted to fit the factory's signature and ignored, as in the wake,
// spray and decal functions below.
ProjectedGrid* CreateGrid(bool breakingWaves, const UserShaderList&) { return new ProjectedGridDirectX9(breakingWaves); }

WakeManager* CreateWakeManager(Environment* environment, double unitScale, const UserShaderList&)
{
    return new WakeManagerDirectX9(environment, unitScale);
}

SprayManager* CreateSprayManager(Environment* environment, const UserShaderList&)
{
    return new SprayManagerDirectX9(environment);
}

DecalManager* CreateDecalManager(Environment* environment, const UserShaderList&)
{
    return new DecalManagerDirectX9(environment);
}

GodRays* CreateGodRays(Environment* environment) { return new GodRaysDirectX9(environment); }

// Builds the FFT model whatever the type; type and quality are passed on for the model to
// interpret.
WaterModel* CreateWaterModel(Environment* environment, WaterModelType type, int quality)
{
    return new FFTWaterModelDirectX9(environment, type, quality);
}

OceanLightingModel* CreateLightingModel(Environment* environment)
{
    return new OceanLightingModelDirectX9(environment);
}

} // namespace

// Gives null instead of throwing when memory runs out, unlike the plain new above. The helper
// keeps the environment's address, so the environment must outlive it.
EnvironmentRendererHelper* CreateEnvironmentDirectX9(Environment& environment)
{
    return new (std::nothrow) EnvironmentDirectX9(&environment);
}

// Filled by position, so the order must match the members of OceanRendererFactory. The functions
// all differ in return type, so one put in another's place does not compile.
const OceanRendererFactory kDirectX9OceanFactory = {
    CreateGrid, CreateWakeManager, CreateSprayManager, CreateDecalManager, CreateGodRays, CreateWaterModel,
    CreateLightingModel,
};

} // namespace Marova
