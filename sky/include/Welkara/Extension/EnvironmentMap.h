#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// A cube map of the sky around a stream's camera, rendered a few faces per
// call through the façade's passes. The sky model supplies the
// implementation through SkyObjectFactories.
#include <Welkara/MemObject.h>

namespace Welkara {

class ScenePasses;

class EnvironmentMap : public MemObject {
public:
    virtual ~EnvironmentMap() = default;

    // Renders the next faces round-robin; false when the map has no cube to
    // render into.
    virtual bool Render(int facesPerCall, bool textureFormatFlag, bool drawObjects, bool drawSunAndMoon,
                        bool geocentric, ScenePasses* passes) = 0;
    virtual void* GetNativeTexture() = 0;
};

} // namespace Welkara
