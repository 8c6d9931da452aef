#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The cloud shadow map of one camera stream, in the order the shadow pass
// uses it. The sky model supplies the implementation through
// SkyObjectFactories.
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class Camera;
class CloudDeck;
class ThreadCameraStreamData;
class Color;
class Vector3;

class ShadowMap : public MemObject {
public:
    virtual ~ShadowMap() = default;

    // Fits the light box and builds the light camera.
    virtual void Update(const Vector3& sunDirection, bool fitFlag, double fitValue, Camera* camera,
                        ThreadCameraStreamData* stream) = 0;
    virtual Camera* GetLightCamera() = 0;
    virtual void SortLayers(Camera* camera, bool strictWeakOrdering, ThreadCameraStreamData* stream) = 0;
    // False: nothing to render.
    virtual bool BeginRender(const Color& clearColor, bool moonCastsShadows, double shadowStrength, Camera* camera,
                             ThreadCameraStreamData* stream) = 0;
    virtual const WkVector<CloudDeck*>& GetSortedLayers() const = 0;
    virtual Vector3* GetLightPosition() = 0;
    // False without a texture.
    virtual bool DrawQueuedObjects(Camera* camera, Camera* lightCamera, bool last, ThreadCameraStreamData* stream) = 0;
    virtual void EndRender(ThreadCameraStreamData* stream) = 0;
    virtual void* GetTextureHandle(ThreadCameraStreamData* stream) = 0;
    // True while queued objects are drawn into the map: decks that cast no
    // shadow leave themselves out.
    virtual bool IsRendering() const = 0;
};

} // namespace Welkara
