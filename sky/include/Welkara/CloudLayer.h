#pragma once
// Base of every cloud deck: a box of clouds above a base altitude. The
// atmospheric conditions own the decks the application adds and drive them
// through the operations below. The base holds no clouds and no per-stream
// state, so its operations have nothing to delete, move or release; the deck
// types override them. A null stream argument means the owner's default
// stream, except for the two Release operations, which do nothing with it.
#include <Welkara/MemObject.h>

namespace Welkara {

class Atmosphere;
class Camera;
class Sky;
class ThreadCameraStreamData;
class ViewPositionSource;
class Color;
class Vector3;

class CloudLayer : public MemObject {
public:
    CloudLayer();
    CloudLayer(const CloudLayer&) = delete;
    CloudLayer& operator=(const CloudLayer&) = delete;
    virtual ~CloudLayer();

    // Deletes the deck's clouds for the stream.
    virtual void DeleteClouds(ThreadCameraStreamData* stream);
    // Moves the deck (or its clouds) by a world-space displacement.
    virtual void ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream);
    // Delete the deck's own record and its general user data in the stream.
    virtual void ReleaseStreamData(ThreadCameraStreamData* stream);
    virtual void ReleaseUserData(ThreadCameraStreamData* stream);

    // What the façade's passes ask of a deck each frame. The base has no
    // clouds: it is never culled, covers nothing, has no precipitation and
    // draws nothing.
    virtual bool HasPrecipitationAtCamera(Camera* camera, ThreadCameraStreamData* stream);
    virtual void UpdateCullSet(Camera* camera, Camera* cullCamera, ThreadCameraStreamData* stream);
    virtual void Update(bool geocentric, Atmosphere* atmosphere, unsigned milliseconds, Camera* camera,
                        ThreadCameraStreamData* stream);
    virtual void ApplyInCloudFog(Sky* sky, Atmosphere* atmosphere, Camera* camera, ThreadCameraStreamData* stream);
    // Pass 0 relights the clouds, pass 1 draws them.
    virtual void Draw(int pass, const Vector3* lightDirection, const Color* lightColor, bool forceRelight,
                      bool timeToRelight, unsigned milliseconds, Sky* sky, bool flag, Atmosphere* atmosphere,
                      Camera* camera, Camera* cullCamera, ViewPositionSource* viewPosition, bool viewFlag,
                      ThreadCameraStreamData* stream);
    virtual void UpdateFade(unsigned milliseconds, ThreadCameraStreamData* stream);
    virtual void UpdatePrecipitation(Camera* camera, ThreadCameraStreamData* stream);
    // In [0, 1].
    virtual double GetCoverageAtCamera(Camera* camera, ThreadCameraStreamData* stream);
    virtual void ComputeLightTransmission(Sky* sky, Camera* camera, ThreadCameraStreamData* stream);
    // True when the whole deck is culled.
    virtual bool IsCulled(Atmosphere* atmosphere, Camera* camera, Camera* cullCamera, ThreadCameraStreamData* stream);
    // Flat decks wrapped around the camera, drawn between the queued objects.
    virtual bool IsWrappedFlatLayer() const;

    // The altitude of the deck's base as the stream sees it; the base keeps
    // one altitude for every stream.
    double GetBaseAltitude(ThreadCameraStreamData* stream) const;

    // The key the atmospheric conditions hold the deck under; 0 while none
    // holds it.
    int GetHandle() const { return handle; }
    void SetHandle(int newHandle) { handle = newHandle; }

    // The deck's own horizontal drift (local x and z, per second), added to
    // the wind at its altitude.
    double GetDriftX() const { return driftX; }
    double GetDriftZ() const { return driftZ; }

protected:
    double baseAltitude = 1000.0;
    double driftX = 0.0;
    double driftZ = 0.0;
    int handle = 0;
};

} // namespace Welkara
