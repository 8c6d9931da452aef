#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Light shafts of one camera stream, as the objects pass drives them. The sky
// model supplies the implementation through SkyObjectFactories.
#include <Welkara/MemObject.h>

namespace Welkara {

class Camera;
class Color;
class Ephemeris;
struct FrameContext;
class ThreadCameraStreamData;

class CrepuscularRays : public MemObject {
public:
    virtual ~CrepuscularRays() = default;

    virtual void SetStrength(float strength) = 0;
    virtual void Update(Ephemeris* ephemeris, const Color& sunColor, bool geocentric, double cloudCoverage,
                        Camera* camera, ThreadCameraStreamData* stream) = 0;
    // Before the view draws the queued renderables: the occlusion texture is
    // cleared (the first time in a frame) and takes the clouds the view
    // draws at reduced resolution as they are drawn
    // (Renderer::CopyReducedRunsInto).
    virtual void BeginOccluders(ThreadCameraStreamData* stream) = 0;
    // Renders into the occlusion texture the renderables queued so far that
    // the view's draw did not copy there (the first call of a frame clears
    // it, unless BeginOccluders did); false without a texture.
    virtual bool DrawOccluders(const FrameContext* context, Camera* camera, ThreadCameraStreamData* stream) = 0;
    // Blends the shafts over the frame; false when a resource is missing.
    virtual bool Draw(float outputScale, ThreadCameraStreamData* stream) = 0;
    // True while the occluders are drawn: decks too thin to block the sun
    // leave themselves out.
    virtual bool IsDrawingOccluders() const = 0;
};

} // namespace Welkara
