/*
 * Holds one factory function per renderer type in a table indexed by the type's value. The table
 * starts with the OpenGL and Direct3D 11 factories; Register swaps a slot and Find reads it, so a
 * registered factory serves later lookups of its type.
 */
#include <Marova/RendererHelperRegistry.h>

#include "BuiltInRenderers.h"

namespace Marova {

namespace {

// The Direct3D 9 types have no built-in helper.
RendererHelperRegistry::Factory g_factories[] = {
    &CreateEnvironmentGL,           // OPENGL_LEGACY
    &CreateEnvironmentGL,           // OPENGL_CORE_A
    &CreateEnvironmentGL,           // OPENGL_CORE_B
    &CreateEnvironmentGL,           // OPENGL_CORE_C
    &CreateEnvironmentGL,           // OPENGL_BINDLESS
    nullptr,                        // DIRECTX9
    nullptr,                        // DIRECTX9_EX
    &CreateEnvironmentDX11,         // DIRECTX11
    nullptr,                        // NO_RENDERER
};
// Catches a missing or extra slot, but not a changed order: the slots must follow the enum's
// values.
static_assert(sizeof(g_factories) / sizeof(g_factories[0]) == kRendererTypeCount,
              "one factory slot per renderer type");

} // namespace

// Returns the replaced factory so that the caller can restore it; null means an empty slot or an
// unknown type.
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
