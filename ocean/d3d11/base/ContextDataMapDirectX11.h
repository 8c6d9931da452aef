#pragma once
// A ContextDataMap keyed on (device context, camera) whose objects also go
// with their context: a host that makes a context a frame does not grow it
// without bound.
#include "ContextReleaseWatchesDirectX11.h"

#include "base/ContextDataMap.h"

#include <utility>

namespace Marova {

template <typename Value>
class ContextDataMapDX11 : public ContextDataMap<std::pair<ID3D11DeviceContext*, Camera*>, Value> {
public:
    using Key = std::pair<ID3D11DeviceContext*, Camera*>;
    using Base = ContextDataMap<Key, Value>;

    ContextDataMapDX11() : watches_(&OnContextReleased, this) {}

    template <typename Make>
    Value* FindOrCreate(const Key& key, Make make, bool* created = nullptr)
    {
        watches_.Watch(key.first);
        return Base::FindOrCreate(key, make, created);
    }

    Value* FindOrCreate(const Key& key, bool* created = nullptr)
    {
        return FindOrCreate(key, [] { return new Value(); }, created);
    }

private:
    static void OnContextReleased(void* map, ID3D11DeviceContext* context)
    {
        static_cast<ContextDataMapDX11*>(map)->RemoveIf([context](const Key& key) { return key.first == context; });
    }

    // Goes before the map's objects: no context's end reaches a map on its way out.
    ContextReleaseWatchesDX11 watches_;
};

} // namespace Marova
