#pragma once
// A stream's per-deck records, keyed by the deck. Left entries, and those
// retired from under a deck that went, are reported and deleted with the map.
#include <Welkara/MemObject.h>

#include <unordered_map>
#include <vector>

namespace Welkara {

class CloudLayer;
class TcsUserData;

class MapCloudLayerUserDataImpl : public MemObject {
public:
    MapCloudLayerUserDataImpl() = default;
    MapCloudLayerUserDataImpl(const MapCloudLayerUserDataImpl&) = delete;
    MapCloudLayerUserDataImpl& operator=(const MapCloudLayerUserDataImpl&) = delete;
    virtual ~MapCloudLayerUserDataImpl();

    // The deck's entry leaves the map for the retired ones.
    void Retire(const CloudLayer* layer);

    std::unordered_map<const CloudLayer*, TcsUserData*> entries;
    std::vector<TcsUserData*> retired;
};

} // namespace Welkara
