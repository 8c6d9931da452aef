#pragma once
// A stream's general per-object records, keyed by the owner's address. Left
// entries, and those retired from under an owner that went, are reported and
// deleted with the map.
#include <Welkara/MemObject.h>

#include <unordered_map>
#include <vector>

namespace Welkara {

class TcsUserData;

class MapUserDataImpl : public MemObject {
public:
    MapUserDataImpl() = default;
    MapUserDataImpl(const MapUserDataImpl&) = delete;
    MapUserDataImpl& operator=(const MapUserDataImpl&) = delete;
    virtual ~MapUserDataImpl();

    // The key's entry leaves the map for the retired ones.
    void Retire(const void* key);

    std::unordered_map<const void*, TcsUserData*> entries;
    std::vector<TcsUserData*> retired;
};

} // namespace Welkara
