#include "BuiltInRenderers.h"

#include "FFTWaterModelOpenGL.h"
#include "OceanLightingModelOpenGL.h"
#include "ProjectedGridOpenGL.h"

#include <Marova/EnvironmentGL.h>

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

} // namespace

EnvironmentRendererHelper* CreateEnvironmentGL(Environment& environment)
{
    return new (std::nothrow) EnvironmentGL(&environment);
}

// Wakes, spray, decals and god rays have no OpenGL drawing yet.
const OceanRendererFactory kOpenGLOceanFactory = {
    CreateGrid, nullptr, nullptr, nullptr, nullptr, CreateWaterModel, CreateLightingModel,
};

} // namespace Marova
