// The OpenGL renderer's entries in the renderer registries, for the five
// OpenGL types.
#include "environment/OceanRendererFactory.h"
#include "environment/RendererRegistration.h"

#include "opengl/water/FFTWaterModelOpenGL.h"
#include "opengl/water/OceanLightingModelOpenGL.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "opengl/decals/DecalManagerOpenGL.h"
#include "opengl/godrays/GodRaysOpenGL.h"
#include "opengl/particles/SprayManagerOpenGL.h"
#include "opengl/wakes/WakeManagerOpenGL.h"

#include "opengl/base/EnvironmentOpenGL.h"

#include <new>

namespace Marova {

namespace {

// This and the creators below wrap constructors in plain functions, whose addresses the factory
// table can hold. Each returns a new object through its base type; plain new throws when memory
// runs out.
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

EnvironmentRendererHelper* CreateEnvironmentGL(Environment& environment)
{
    // Unlike the creators above, this one gives null when allocation fails, so its caller has to
    // check.
    return new (std::nothrow) EnvironmentGL(&environment);
}

} // namespace

// The library's link options name it, which brings this file, and the
// registration below, into every program that links the library.
extern const OceanRendererFactory kOpenGLOceanFactory;
// Entries are matched by position, so their order must follow the members of OceanRendererFactory.
// The extern declaration above matters too: a namespace-scope const is otherwise local to its
// file, and the linker could not find it by name.
const OceanRendererFactory kOpenGLOceanFactory = {
    CreateGrid,    CreateWakeManager, CreateSprayManager,  CreateDecalManager,
    CreateGodRays, CreateWaterModel,  CreateLightingModel,
};

namespace {

// The variable exists for its initialiser, which registers one factory for all five types during
// static initialisation. The table stands earlier in the same file and holds only function
// addresses, so it is ready by then.
[[maybe_unused]] const bool g_registered =
    RegisterRenderer({OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_CORE_B, OPENGL_CORE_C, OPENGL_BINDLESS},
                     kOpenGLOceanFactory, &CreateEnvironmentGL);

} // namespace

} // namespace Marova
