#pragma once
// The drawing order of the cloud decks enabled for a stream. The cloud code
// supplies the implementation through SkyObjectFactories.
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class Camera;
class CloudLayer;
class ThreadCameraStreamData;

class CloudLayerSorter : public MemObject {
public:
    virtual ~CloudLayerSorter() = default;

    virtual void BuildLayerList(const AtmosphericConditions::CloudLayerTable& layers,
                                ThreadCameraStreamData* stream) = 0;
    virtual void Sort(Camera* camera, bool strictWeakOrdering, ThreadCameraStreamData* stream) = 0;
    // In drawing order.
    virtual const WkVector<CloudLayer*>& GetSortedLayers() const = 0;
};

} // namespace Welkara
