#pragma once
// Base of every cloud deck: a box of clouds above a base altitude. The
// atmospheric conditions own the decks the application adds and drive them
// through the operations below. The base holds no clouds and no per-stream
// state, so its operations have nothing to delete, move or release; the deck
// types override them. A null stream argument means the owner's default
// stream, except for the two Release operations, which do nothing with it.
#include <Welkara/MemObject.h>

namespace Welkara {

class ThreadCameraStreamData;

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
