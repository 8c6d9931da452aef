#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The sun's lens flare of one camera stream, as the objects pass drives it.
// The sky model supplies the implementation through SkyObjectFactories.
#include <Welkara/MemObject.h>

namespace Welkara {

class BillboardMatrixSource;
class Camera;
class ThreadCameraStreamData;

class LensFlare : public MemObject {
public:
    virtual ~LensFlare() = default;

    // Called once the sky pass has drawn the sky, before the scene's objects
    // go over it: a flare that measures the sun marks where it shows, so that
    // UpdateVisibility can tell how much was drawn in front of it since.
    virtual void MarkSunUncovered(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                                  BillboardMatrixSource* matrixSource)
    {
    }
    // Measures how much of the sun is visible.
    virtual void UpdateVisibility(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                                  BillboardMatrixSource* matrixSource) = 0;
    virtual void Draw(float outputScale, ThreadCameraStreamData* stream) = 0;
    // Whether UpdateVisibility measures the sun (a flare switched off or
    // without an ephemeris does not), and the share of it the last measure
    // found in sight: 0 hidden (also below the horizon or out of view) to 1.
    virtual bool MeasuresSun() const { return false; }
    virtual float GetSunVisibility() const { return 1.0f; }
    // Of that, the share of the sun's light that what is drawn over its
    // centre lets through (1 where nothing covers it): a veil over the whole
    // disc, where the rest of the visibility is the share of the disc in
    // sight.
    virtual float GetSunTransmission() const { return 1.0f; }
};

} // namespace Welkara
