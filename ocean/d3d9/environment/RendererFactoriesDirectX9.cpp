// The Direct3D 9 renderer's entries in the renderer registries, for
// DIRECTX9 and DIRECTX9_EX.
#include "environment/OceanRendererFactory.h"
#include "environment/RendererRegistration.h"

#include "d3d9/base/EnvironmentDirectX9.h"
#include "d3d9/decals/DecalManagerDirectX9.h"
#include "d3d9/godrays/GodRaysDirectX9.h"
#include "d3d9/particles/SprayManagerDirectX9.h"
#include "d3d9/wakes/WakeManagerDirectX9.h"
#include "d3d9/water/FFTWaterModelDirectX9.h"
#include "d3d9/water/OceanLightingModelDirectX9.h"
#include "d3d9/grid/ProjectedGridDirectX9.h"

#include <new>

namespace Marova {

namespace {

ProjectedGrid* CreateGrid(bool breakingWaves, const UserShaderList&) { return new ProjectedGridDirectX9(breakingWaves); }

WakeManager* CreateWakeManager(Environment* environment, double unitScale, const UserShaderList&)
{
    return new WakeManagerDirectX9(environment, unitScale);
}

SprayManager* CreateSprayManager(Environment* environment, const UserShaderList&)
{
    return new SprayManagerDirectX9(environment);
}

// Construction alone does not compile the decal effect; DecalManagerDirectX9::Initialize does that
// and must succeed before anything is drawn.
DecalManager* CreateDecalManager(Environment* environment, const UserShaderList&)
{
    return new DecalManagerDirectX9(environment);
}

// The god rays effect is compiled by the first CreateBuffers call, not here.
GodRays* CreateGodRays(Environment* environment) { return new GodRaysDirectX9(environment); }

WaterModel* CreateWaterModel(Environment* environment, WaterModelType type, int quality)
{
    return new FFTWaterModelDirectX9(environment, type, quality);
}

OceanLightingModel* CreateLightingModel(Environment* environment)
{
    return new OceanLightingModelDirectX9(environment);
}

// The nothrow form yields null when memory runs out, where the creators above use plain new.
EnvironmentRendererHelper* CreateEnvironmentDirectX9(Environment& environment)
{
    return new (std::nothrow) EnvironmentDirectX9(&environment);
}

} // namespace

// The library's link options name it, which brings this file, and the
// registration below, into every program that links the library.
extern const OceanRendererFactory kDirectX9OceanFactory;
// A const at namespace scope has internal linkage by default; the extern declaration above is what
// lets the linker see this one. The entries are matched by position, so their order must follow
// the members of OceanRendererFactory.
const OceanRendererFactory kDirectX9OceanFactory = {
    CreateGrid, CreateWakeManager, CreateSprayManager, CreateDecalManager, CreateGodRays, CreateWaterModel,
    CreateLightingModel,
};

namespace {

// Runs during static initialisation, before other code can count on the renderer being registered.
// The factory is defined earlier in this file, so it is already complete at this point.
[[maybe_unused]] const bool g_registered =
    RegisterRenderer({DIRECTX9, DIRECTX9_EX}, kDirectX9OceanFactory, &CreateEnvironmentDirectX9);

} // namespace

} // namespace Marova
