#include <Marova/RegisterOpenGLRenderer.h>

#include <Marova/EnvironmentGL.h>
#include <Marova/RendererHelperRegistry.h>

#include <initializer_list>
#include <new>

namespace Marova {

namespace {

EnvironmentRendererHelper* CreateEnvironmentGL(Environment& environment)
{
    return new (std::nothrow) EnvironmentGL(&environment);
}

} // namespace

void RegisterOpenGLRenderer()
{
    for (RendererType type : {OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_CORE_B, OPENGL_CORE_C, OPENGL_BINDLESS})
        RendererHelperRegistry::Register(type, &CreateEnvironmentGL);
}

} // namespace Marova
