#pragma once
// A stream's per-deck records, keyed by the deck. Left entries are reported
// and deleted with the map.
#include <Welkara/MemObject.h>

#include <unordered_map>

namespace Welkara {

class CloudLayer;
class TcsUserData;

class MapCloudLayerUserDataImpl : public MemObject {
public:
    MapCloudLayerUserDataImpl() = default;
    MapCloudLayerUserDataImpl(const MapCloudLayerUserDataImpl&) = delete;
    MapCloudLayerUserDataImpl& operator=(const MapCloudLayerUserDataImpl&) = delete;
    virtual ~MapCloudLayerUserDataImpl();

    std::unordered_map<const CloudLayer*, TcsUserData*> entries;
};

} // namespace Welkara
