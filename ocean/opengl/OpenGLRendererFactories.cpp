/*
 * Creates the OpenGL versions of the ocean's objects through plain functions gathered in one
 * table, so code holding the table can build a renderer without naming an OpenGL class. Each
 * creator passes its arguments straight to a constructor and returns a new object that the caller
 * takes over. The environment's helper has its own function outside the table.
 */
#include "BuiltInRenderers.h"

#include "FFTWaterModelOpenGL.h"
#include "OceanLightingModelOpenGL.h"
#include "ProjectedGridOpenGL.h"
#include "decals/DecalManagerOpenGL.h"
#include "godrays/GodRaysOpenGL.h"
#include "particles/SprayManagerOpenGL.h"
#include "wakes/WakeManagerOpenGL.h"

#include "EnvironmentGL.h"

#include <new>

namespace Marova {

namespace {

ProjectedGrid* CreateGrid(bool breakingWaves, const UserShaderList& userShaders)
{
    return new ProjectedGridOpenGL(breakingWaves, userShaders);
}

WaterModel* CreateWaterModel(Environment* environment, WaterModelType type, int quality)
{
    return new FFTWaterModelOpenGL(environment, type, quality);
}

OceanLightingModel* CreateLightingModel(Environment* environment)
{
    return new OceanLightingModelOpenGL(environment);
}

WakeManager* CreateWakeManager(Environment* environment, double unitScale, const UserShaderList& userShaders)
{
    return new WakeManagerOpenGL(environment, unitScale, userShaders);
}

SprayManager* CreateSprayManager(Environment* environment, const UserShaderList& userShaders)
{
    return new SprayManagerOpenGL(environment, userShaders);
}

DecalManager* CreateDecalManager(Environment* environment, const UserShaderList& userShaders)
{
    return new DecalManagerOpenGL(environment, userShaders);
}

GodRays* CreateGodRays(Environment* environment)
{
    return new GodRaysOpenGL(environment);
}

} // namespace

EnvironmentRendererHelper* CreateEnvironmentGL(Environment& environment)
{
    // Yields null instead of throwing when memory runs out. The constructor only stores the
    // environment; the GL state is set up later by Initialize.
    return new (std::nothrow) EnvironmentGL(&environment);
}

// Filled by position, so the entries must keep the order of the struct's members, not that of the
// functions above.
const OceanRendererFactory kOpenGLOceanFactory = {
    CreateGrid,    CreateWakeManager, CreateSprayManager,  CreateDecalManager,
    CreateGodRays, CreateWaterModel,  CreateLightingModel,
};

} // namespace Marova
