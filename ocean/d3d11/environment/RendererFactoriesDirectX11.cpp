// The Direct3D 11 renderer's entries in the renderer registries.
#include "environment/OceanRendererFactory.h"
#include "environment/RendererRegistration.h"

#include "d3d11/base/EnvironmentDirectX11.h"
#include "d3d11/decals/DecalManagerDirectX11.h"
#include "d3d11/godrays/GodRaysDirectX11.h"
#include "d3d11/grid/ProjectedGridDirectX11.h"
#include "d3d11/particles/SprayManagerDirectX11.h"
#include "d3d11/wakes/WakeManagerDirectX11.h"
#include "d3d11/water/FFTWaterModelDirectX11.h"
#include "d3d11/water/OceanLightingModelDirectX11.h"

#include <new>

namespace Marova {

namespace {

// The unnamed shader list here and in the wake, spray and decal factories is ignored: this
// renderer takes no user shaders through these entries.
ProjectedGrid* CreateGrid(bool breakingWaves, const UserShaderList&)
{
    return new ProjectedGridDirectX11(breakingWaves);
}

WakeManager* CreateWakeManager(Environment* environment, double unitScale, const UserShaderList&)
{
    return new WakeManagerDirectX11(environment, unitScale);
}

SprayManager* CreateSprayManager(Environment* environment, const UserShaderList&)
{
    return new SprayManagerDirectX11(environment);
}

DecalManager* CreateDecalManager(Environment* environment, const UserShaderList&)
{
    return new DecalManagerDirectX11(environment);
}

GodRays* CreateGodRays(Environment* environment)
{
    return new GodRaysDirectX11(environment);
}

// Type and quality go unchanged to the FFT model, which is used for whatever type is asked for.
WaterModel* CreateWaterModel(Environment* environment, WaterModelType type, int quality)
{
    return new FFTWaterModelDirectX11(environment, type, quality);
}

OceanLightingModel* CreateLightingModel(Environment* environment)
{
    return new OceanLightingModelDirectX11(environment);
}

// The nothrow form yields null when memory runs out, so the caller has to check the result.
EnvironmentRendererHelper* CreateEnvironmentDX11(Environment& environment)
{
    return new (std::nothrow) EnvironmentDX11(&environment);
}

} // namespace

// The library's link options name it, which brings this file, and the
// registration below, into every program that links the library.
extern const OceanRendererFactory kDirectX11OceanFactory;
// The entries are positional and must follow the member order of OceanRendererFactory. The extern
// declaration above gives the constant external linkage, which a const at namespace scope would
// otherwise lack.
const OceanRendererFactory kDirectX11OceanFactory = {
    CreateGrid, CreateWakeManager, CreateSprayManager, CreateDecalManager, CreateGodRays, CreateWaterModel,
    CreateLightingModel,
};

namespace {

// Registration is a side effect of initializing this constant, before the renderer can be looked
// up by its DIRECTX11 key. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool g_registered =
    RegisterRenderer({DIRECTX11}, kDirectX11OceanFactory, &CreateEnvironmentDX11);

} // namespace

} // namespace Marova
