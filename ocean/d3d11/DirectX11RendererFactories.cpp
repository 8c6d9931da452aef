/*
 * Gives the ocean its Direct3D 11 grid, water model, lighting model and environment helper: the
 * first three through a table of creator functions, the helper through a plain function.
 */
#include "BuiltInRenderers.h"

#include "common/EnvironmentDX11.h"
#include "grid/ProjectedGridDirectX11.h"
#include "water/FFTWaterModelDirectX11.h"
#include "water/OceanLightingModelDirectX11.h"

#include <new>

namespace Marova {

namespace {

ProjectedGrid* CreateGrid(bool breakingWaves, const UserShaderList&)
{
    return new ProjectedGridDirectX11(breakingWaves);
}

WaterModel* CreateWaterModel(Environment* environment, WaterModelType type, int quality)
{
    return new FFTWaterModelDirectX11(environment, type, quality);
}

OceanLightingModel* CreateLightingModel(Environment* environment)
{
    return new OceanLightingModelDirectX11(environment);
}

} // namespace

EnvironmentRendererHelper* CreateEnvironmentDX11(Environment& environment)
{
    return new (std::nothrow) EnvironmentDX11(&environment);
}

// Initialised by position, so the null entries must stay to keep the two creators after them in
// their slots.
const OceanRendererFactory kDirectX11OceanFactory = {
    CreateGrid, nullptr, nullptr, nullptr, nullptr, CreateWaterModel, CreateLightingModel,
};

} // namespace Marova
