#include <Marova/RendererHelperRegistry.h>

namespace Marova {

namespace {

RendererHelperRegistry::Factory g_factories[kRendererTypeCount] = {};

bool IsKnownType(RendererType type)
{
    return static_cast<int>(type) >= 0 && static_cast<int>(type) < kRendererTypeCount;
}

} // namespace

RendererHelperRegistry::Factory RendererHelperRegistry::Register(RendererType type, Factory factory)
{
    if (!IsKnownType(type)) return nullptr;
    Factory previous = g_factories[type];
    g_factories[type] = factory;
    return previous;
}

RendererHelperRegistry::Factory RendererHelperRegistry::Find(RendererType type)
{
    return IsKnownType(type) ? g_factories[type] : nullptr;
}

} // namespace Marova
