#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The façade's two drawing passes as a piece that draws the scene again
// around the camera calls them (an environment map, once per face); the
// façade hands them over, so the piece needs no façade.
namespace Welkara {

class ThreadCameraStreamData;

class ScenePasses {
public:
    virtual bool DrawSky(bool drawSkyBox, bool geocentric, double skyBoxSize, bool drawStars, bool clearDepth,
                         bool drawSunAndMoon, void* frameKey, double skyBoxOffsetAngle, double overcast,
                         ThreadCameraStreamData* stream) = 0;
    virtual bool DrawObjects(bool drawQueuedObjects, bool drawPrecipitation, bool queuedObjectsReadDepth,
                             float crepuscularRays, bool queuedObjectsWriteDepth, void* frameKey,
                             bool backfaceCullClockwise, bool ignored, bool cloudDrawFlag, bool geocentric,
                             ThreadCameraStreamData* stream) = 0;

protected:
    ~ScenePasses() = default;
};

} // namespace Welkara
