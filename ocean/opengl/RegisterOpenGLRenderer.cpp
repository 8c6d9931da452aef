/*
 * Makes one helper creator and one ocean factory available under five OpenGL renderer types, so
 * whichever of them is chosen leads to the same classes. Nothing is registered until
 * RegisterOpenGLRenderer runs, so it has to come before any lookup that relies on these entries.
 * No GL call is made here, so registering needs no current context.
 */
#include <Marova/RegisterOpenGLRenderer.h>

#include "FFTWaterModelOpenGL.h"
#include "OceanLightingModelOpenGL.h"
#include "ProjectedGridOpenGL.h"

#include <Marova/EnvironmentGL.h>
#include <Marova/OceanRendererFactory.h>
#include <Marova/OceanRendererRegistry.h>
#include <Marova/RendererHelperRegistry.h>

#include <initializer_list>
#include <new>

namespace Marova {

namespace {

EnvironmentRendererHelper* CreateEnvironmentGL(Environment& environment)
{
    return new (std::nothrow) EnvironmentGL(&environment);
}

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

// Wakes, spray, decals and god rays have no OpenGL drawing yet.
const OceanRendererFactory kOpenGLOceanFactory = {
    CreateGrid, nullptr, nullptr, nullptr, nullptr, CreateWaterModel, CreateLightingModel,
};

} // namespace

void RegisterOpenGLRenderer()
{
    for (RendererType type : {OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_CORE_B, OPENGL_CORE_C, OPENGL_BINDLESS}) {
        RendererHelperRegistry::Register(type, &CreateEnvironmentGL);
        // The registry receives the table's address; the table has static storage, so the pointer
        // holds until the program ends.
        OceanRendererRegistry::Register(type, &kOpenGLOceanFactory);
    }
}

} // namespace Marova
