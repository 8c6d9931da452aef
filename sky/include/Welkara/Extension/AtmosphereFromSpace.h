#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The atmosphere's shell seen from high above, drawn by each sky pass. The sky
// model supplies the implementation through SkyObjectFactories.
#include <Welkara/MemObject.h>

namespace Welkara {

class Camera;
struct FrameContext;
class ThreadCameraStreamData;
class Vector3;

class AtmosphereFromSpace : public MemObject {
public:
    virtual ~AtmosphereFromSpace() = default;

    virtual void CreateSegments() = 0;
    virtual void Draw(const Vector3& sunPositionGeocentric, const Vector3& origin, double altitude,
                      const FrameContext* context, Camera* camera, ThreadCameraStreamData* stream) = 0;
};

} // namespace Welkara
