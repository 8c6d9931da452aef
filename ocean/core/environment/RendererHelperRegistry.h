#pragma once
// Which renderer types this program can draw with: the factory of the
// environment helper of each renderer type. Each renderer linked in (the
// library's OpenGL one, the Direct3D libraries) registers its types as the
// program starts; a renderer module of the host registers its own before any
// environment initialises for them, and may replace or remove a renderer's
// entry. An environment initialised for a drawing type whose factory is
// missing fails. The no-renderer type needs no helper.
#include <Marova/RendererType.h>

namespace Marova {

class Environment;
class EnvironmentRendererHelper;

class RendererHelperRegistry {
public:
    // Returns a new helper (global heap) for the environment, or null.
    using Factory = EnvironmentRendererHelper* (*)(Environment& environment);

    RendererHelperRegistry() = delete;

    // Sets the type's factory (null removes it) and returns the previous one.
    // Types outside the enumeration are ignored (null is returned).
    static Factory Register(RendererType type, Factory factory);

    // The type's factory; null when none is registered.
    static Factory Find(RendererType type);
};

} // namespace Marova
