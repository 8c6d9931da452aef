#pragma once
// A stream's general per-object records, keyed by the owner's address. Left
// entries are reported and deleted with the map.
#include <Welkara/MemObject.h>

#include <unordered_map>

namespace Welkara {

class TcsUserData;

class MapUserDataImpl : public MemObject {
public:
    MapUserDataImpl() = default;
    MapUserDataImpl(const MapUserDataImpl&) = delete;
    MapUserDataImpl& operator=(const MapUserDataImpl&) = delete;
    virtual ~MapUserDataImpl();

    std::unordered_map<const void*, TcsUserData*> entries;
};

} // namespace Welkara
