#pragma once
// Which renderer types an ocean can be built for. The no-renderer type (the
// graphics-neutral grid, wake manager and FFT water model) is built in; each
// renderer linked in (the library's OpenGL one for the five OpenGL types, the
// Direct3D libraries) registers its types as the program starts. A renderer
// module of the host registers the factories of its types before any ocean
// is created, and may replace or remove any entry. An ocean whose type has no
// factory reports an invalid renderer and is not created.
#include <Marova/RendererType.h>

namespace Marova {

struct OceanRendererFactory;

class OceanRendererRegistry {
public:
    OceanRendererRegistry() = delete;

    // Sets the type's factory (null removes it) and returns the previous one.
    // The factory is not copied: it must outlive its registration. Types
    // outside the enumeration are ignored (null is returned).
    static const OceanRendererFactory* Register(RendererType type, const OceanRendererFactory* factory);

    // The type's factory; null when none is registered.
    static const OceanRendererFactory* Find(RendererType type);
};

} // namespace Marova
