#pragma once
// What the objects of every Direct3D layer share beside their reference
// counts (see TrackedObject.h): the tracked object behind an interface
// pointer, internal references held by bindings, the device that made an
// object, and how messages name it. Each layer's own DeviceChild adds
// GetDevice in its interface's form.
#include <HalvaneD3DCommon/TrackedObject.h>

#include <string>

namespace D3DCommon {

// The tracked object behind an interface pointer of a layer; null for null
// and for objects that are not the layers'.
template <class Interface>
TrackedObject* TrackedOf(Interface* object)
{
    return object ? dynamic_cast<TrackedObject*>(object) : nullptr;
}

// Adds an internal reference to the new object, drops the old one's, stores the new one.
template <class Interface>
void Rebind(Interface*& slot, Interface* object)
{
    if (slot == object) return;
    if (TrackedObject* added = TrackedOf(object)) added->AddInternal();
    Interface* old = slot;
    slot = object;
    if (TrackedObject* dropped = TrackedOf(old)) dropped->ReleaseInternal();
}

// "ID3D11Buffer 'name'", "a foreign object" or "null".
template <class Interface>
std::string Describe(Interface* object)
{
    TrackedObject* tracked = TrackedOf(object);
    return tracked ? tracked->Describe() : object ? "a foreign object" : "null";
}

// The device an object of a layer belongs to; Device is the layer's device class.
template <class Device>
class DeviceChildBase {
public:
    explicit DeviceChildBase(Device* device) : device_(device) {}
    virtual ~DeviceChildBase() = default;
    Device* OwnerDevice() const { return device_; }

private:
    Device* device_;
};

// The device of the layer an object belongs to (null for null and foreign objects).
template <class Device, class Interface>
Device* DeviceOf(Interface* object)
{
    auto* child = object ? dynamic_cast<DeviceChildBase<Device>*>(object) : nullptr;
    return child ? child->OwnerDevice() : nullptr;
}

} // namespace D3DCommon
