#pragma once
// The decks one camera stream draws, back to front. The façade's record in
// each stream keeps one sorter, rebuilt and sorted every objects pass; each
// shadow map keeps another, sorted for its light camera.
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class Camera;
class CloudDeck;
class ThreadCameraStreamData;

// Whether deck a is drawn before deck b: the farther first. Decks whose
// altitude bands overlap (neither wrapping around the camera), or all decks
// with strictWeak, compare by the distance from the camera to their nearest
// base or top plane point; others by the camera's height distance to their
// nearer bound. The mixed rule is not a strict weak ordering. Without a
// camera no deck comes first.
class CloudLayerCompare {
public:
    CloudLayerCompare(Camera* camera, bool strictWeak, ThreadCameraStreamData* stream)
        : camera_(camera), strictWeak_(strictWeak), stream_(stream)
    {
    }
    virtual ~CloudLayerCompare() = default;

    bool operator()(CloudDeck* a, CloudDeck* b) const;

private:
    Camera* camera_;
    bool strictWeak_;
    ThreadCameraStreamData* stream_;
};

class CloudLayerSorter : public MemObject {
public:
    CloudLayerSorter() = default;
    virtual ~CloudLayerSorter() = default;

    // The decks of the table enabled for the stream, in the table's order.
    void BuildLayerList(const AtmosphericConditions::CloudLayerTable& table, ThreadCameraStreamData* stream);
    // In place, with a sort that stays within the list and ends whatever the
    // comparison answers; decks it cannot tell apart keep their order.
    void Sort(Camera* camera, bool strictWeak, ThreadCameraStreamData* stream);
    // In drawing order.
    const WkVector<CloudDeck*>& GetLayers() const { return layers_; }

private:
    WkVector<CloudDeck*> layers_;
};

} // namespace Welkara
