#include "OceanRendererRegistry.h"

#include "NoRendererOceanFactory.h"

namespace Marova {

namespace {

// The drawing types' slots stay empty until the renderers linked in register
// them (constant initialised, so before any renderer's registration as the
// program starts).
const OceanRendererFactory* g_factories[] = {
    nullptr,                        // OPENGL_LEGACY
    nullptr,                        // OPENGL_CORE_A
    nullptr,                        // OPENGL_CORE_B
    nullptr,                        // OPENGL_CORE_C
    nullptr,                        // OPENGL_BINDLESS
    nullptr,                        // DIRECTX9
    nullptr,                        // DIRECTX9_EX
    nullptr,                        // DIRECTX11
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
