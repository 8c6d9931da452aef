#include "RendererHelperRegistry.h"

#include "BuiltInRenderers.h"

namespace Marova {

namespace {

RendererHelperRegistry::Factory g_factories[] = {
    &CreateEnvironmentGL,           // OPENGL_LEGACY
    &CreateEnvironmentGL,           // OPENGL_CORE_A
    &CreateEnvironmentGL,           // OPENGL_CORE_B
    &CreateEnvironmentGL,           // OPENGL_CORE_C
    &CreateEnvironmentGL,           // OPENGL_BINDLESS
    &CreateEnvironmentDirectX9,     // DIRECTX9
    &CreateEnvironmentDirectX9,     // DIRECTX9_EX
    &CreateEnvironmentDX11,         // DIRECTX11
    nullptr,                        // NO_RENDERER
};
static_assert(sizeof(g_factories) / sizeof(g_factories[0]) == kRendererTypeCount,
              "one factory slot per renderer type");

} // namespace

RendererHelperRegistry::Factory RendererHelperRegistry::Register(RendererType type, Factory factory)
{
    if (!IsKnownRendererType(type)) return nullptr;
    Factory previous = g_factories[type];
    g_factories[type] = factory;
    return previous;
}

RendererHelperRegistry::Factory RendererHelperRegistry::Find(RendererType type)
{
    return IsKnownRendererType(type) ? g_factories[type] : nullptr;
}

} // namespace Marova
