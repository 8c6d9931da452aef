/*
 * Reads counts, names and destruction state from the tracked part of an object, which TrackedOf
 * finds. An object without one has counts of zero, is not reported as released and ignores a name.
 * LiveObjects walks the tracker of its device, and LiveObjectCount filters that list.
 */
#include <HalvaneD3D11Test/Objects.h>

#include "device/Device.h"

namespace D3D11Test {

ULONG RefCount(IUnknown* object)
{
    // A device is asked for its own public count before the tracked path is tried.
    if (auto* device = dynamic_cast<D3D11Headless::Device*>(object)) return device->PublicRefs();
    auto* tracked = D3D11Headless::TrackedOf(object);
    return tracked ? tracked->PublicRefs() : 0;
}

ULONG InternalRefCount(IUnknown* object)
{
    auto* tracked = D3D11Headless::TrackedOf(object);
    return tracked ? tracked->InternalRefs() : 0;
}

bool IsReleased(IUnknown* object)
{
    auto* tracked = D3D11Headless::TrackedOf(object);
    return tracked && tracked->Destroyed();
}

void SetName(IUnknown* object, const std::string& name)
{
    if (auto* tracked = D3D11Headless::TrackedOf(object)) tracked->SetDebugName(name);
}

std::vector<LiveObject> LiveObjects(ID3D11Device* device)
{
    std::vector<LiveObject> live;
    D3D11Headless::Device* impl = D3D11Headless::DeviceImpl(device);
    if (!impl) return live;
    for (D3DCommon::TrackedObject* object : impl->Tracker().LiveObjects())
        live.push_back({object->TypeName(), object->DebugName(), dynamic_cast<IUnknown*>(object), object->PublicRefs(),
                        object->InternalRefs()});
    return live;
}

std::size_t LiveObjectCount(ID3D11Device* device, const std::string& type)
{
    std::size_t count = 0;
    for (const LiveObject& object : LiveObjects(device))
        if (type.empty() || object.type == type) ++count;
    return count;
}

} // namespace D3D11Test
