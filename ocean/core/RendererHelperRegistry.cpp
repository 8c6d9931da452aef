#include <Marova/RendererHelperRegistry.h>

namespace Marova {

namespace {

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
