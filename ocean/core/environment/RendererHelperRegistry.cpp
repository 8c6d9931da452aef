#include "RendererHelperRegistry.h"

namespace Marova {

namespace {

// Empty until the renderers linked in register their types (constant
// initialised, so before any renderer's registration as the program starts).
RendererHelperRegistry::Factory g_factories[kRendererTypeCount] = {};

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
