#include "OceanRendererRegistry.h"

#include "BuiltInRenderers.h"
#include "NoRendererOceanFactory.h"

namespace Marova {

namespace {

const OceanRendererFactory* g_factories[] = {
    &kOpenGLOceanFactory,           // OPENGL_LEGACY
    &kOpenGLOceanFactory,           // OPENGL_CORE_A
    &kOpenGLOceanFactory,           // OPENGL_CORE_B
    &kOpenGLOceanFactory,           // OPENGL_CORE_C
    &kOpenGLOceanFactory,           // OPENGL_BINDLESS
    &kDirectX9OceanFactory,         // DIRECTX9
    &kDirectX9OceanFactory,         // DIRECTX9_EX
    &kDirectX11OceanFactory,        // DIRECTX11
    &kNoRendererOceanFactory,       // NO_RENDERER
};
static_assert(sizeof(g_factories) / sizeof(g_factories[0]) == kRendererTypeCount,
              "one factory slot per renderer type");

} // namespace

const OceanRendererFactory* OceanRendererRegistry::Register(RendererType type, const OceanRendererFactory* factory)
{
    if (!IsKnownRendererType(type)) return nullptr;
    const OceanRendererFactory* previous = g_factories[type];
    g_factories[type] = factory;
    return previous;
}

const OceanRendererFactory* OceanRendererRegistry::Find(RendererType type)
{
    return IsKnownRendererType(type) ? g_factories[type] : nullptr;
}

} // namespace Marova
