#pragma once
// Light shafts of one camera stream, as the objects pass drives them. The sky
// model supplies the implementation through SkyObjectFactories.
#include <Welkara/MemObject.h>

namespace Welkara {

class Atmosphere;
class Camera;
class Ephemeris;
class ThreadCameraStreamData;
class Color;

class CrepuscularRays : public MemObject {
public:
    virtual ~CrepuscularRays() = default;

    virtual void SetStrength(float strength) = 0;
    virtual void Update(Ephemeris* ephemeris, const Color& sunColor, bool geocentric, double cloudCoverage,
                        Camera* camera, ThreadCameraStreamData* stream) = 0;
    // Renders the clouds drawn so far into the occlusion texture.
    virtual void DrawOccluders(Atmosphere* atmosphere, Camera* camera, Camera* cullCamera) = 0;
    virtual void Draw(float outputScale, ThreadCameraStreamData* stream) = 0;
};

} // namespace Welkara
