/*
 * Answers questions about reference counts, live objects, device loss and the call log by reaching
 * behind the COM interfaces to the headless implementation. Object queries resolve their pointer
 * through TrackedOf and device queries through DeviceImpl; when either gives null, the answer is
 * zero, false or an empty list, and the setters do nothing. Live-object queries walk the device's
 * tracker, while loss, reset and log queries are forwarded to the device itself.
 */
#include <HalvaneD3D9Test/Device.h>
#include <HalvaneD3D9Test/DrawLog.h>
#include <HalvaneD3D9Test/Objects.h>

#include "device/Device.h"
#include "device/Resources.h"

namespace D3D9Test {

ULONG RefCount(IUnknown* object)
{
    // The device keeps its own public count, so it is tried by cast before the tracked-object
    // lookup that serves the other objects.
    if (auto* device = dynamic_cast<D3D9Headless::Device*>(object)) return device->PublicRefs();
    auto* tracked = D3D9Headless::TrackedOf(object);
    return tracked ? tracked->PublicRefs() : 0;
}

ULONG InternalRefCount(IUnknown* object)
{
    auto* tracked = D3D9Headless::TrackedOf(object);
    return tracked ? tracked->InternalRefs() : 0;
}

// Tests ask this about pointers whose last reference has already gone, so it relies on a destroyed
// object staying readable. False does not prove that an object is alive: a pointer that TrackedOf
// cannot resolve also gives false.
bool IsReleased(IUnknown* object)
{
    auto* tracked = D3D9Headless::TrackedOf(object);
    return tracked && tracked->Destroyed();
}

void SetName(IUnknown* object, const std::string& name)
{
    if (auto* tracked = D3D9Headless::TrackedOf(object)) tracked->SetDebugName(name);
}

std::vector<LiveObject> LiveObjects(IDirect3DDevice9* device)
{
    std::vector<LiveObject> live;
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    if (!impl) return live;
    for (D3DCommon::TrackedObject* object : impl->Tracker().LiveObjects()) {
        // A cross-cast: it gives null for tracked objects that are not pool resources, and those
        // are listed with pool -1.
        auto* resource = dynamic_cast<D3D9Headless::PoolResource*>(object);
        live.push_back({object->TypeName(), object->DebugName(), dynamic_cast<IUnknown*>(object), object->PublicRefs(),
                        object->InternalRefs(), resource ? static_cast<int>(resource->Pool()) : -1});
    }
    return live;
}

std::size_t LiveObjectCount(IDirect3DDevice9* device, const std::string& type)
{
    std::size_t count = 0;
    // An empty type counts all live objects; otherwise the whole type name has to match, case
    // included.
    for (const LiveObject& object : LiveObjects(device))
        if (type.empty() || object.type == type) ++count;
    return count;
}

std::size_t LiveDefaultPoolObjects(IDirect3DDevice9* device)
{
    std::size_t count = 0;
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    if (!impl) return 0;
    for (D3DCommon::TrackedObject* object : impl->Tracker().LiveObjects()) {
        auto* resource = dynamic_cast<D3D9Headless::PoolResource*>(object);
        // Managed or system-memory resources and the device's own surfaces are passed over.
        if (resource && resource->Pool() == D3DPOOL_DEFAULT && !resource->DeviceOwned()) ++count;
    }
    return count;
}

bool LoseDevice(IDirect3DDevice9* device)
{
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    return impl && impl->Lose();
}

bool IsLost(IDirect3DDevice9* device)
{
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    return impl && impl->IsLost();
}

unsigned DroppedCalls(IDirect3DDevice9* device)
{
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    return impl ? impl->DroppedCalls() : 0;
}

std::vector<std::string> ResetBlockers(IDirect3DDevice9* device)
{
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    return impl ? impl->ResetBlockers() : std::vector<std::string>();
}

std::vector<DrawCall> DrawCalls(IDirect3DDevice9* device)
{
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    return impl ? impl->DrawCalls() : std::vector<DrawCall>();
}

std::vector<Command> Commands(IDirect3DDevice9* device)
{
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    return impl ? impl->Commands() : std::vector<Command>();
}

std::vector<std::string> CommandNames(IDirect3DDevice9* device)
{
    std::vector<std::string> names;
    for (const Command& command : Commands(device)) names.push_back(command.name);
    return names;
}

void ClearLog(IDirect3DDevice9* device)
{
    if (D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device)) impl->ClearLog();
}

} // namespace D3D9Test
