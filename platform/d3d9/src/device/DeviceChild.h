#pragma once
// Base of the objects a device hands out: tracked by the device, reference
// counted (see TrackedObject.h), answering GetDevice; and the messages of
// this layer.
#include <HalvaneD3D9/d3d9.h>
#include <HalvaneD3DCommon/DebugLayer.h>
#include <HalvaneD3DCommon/FailurePlan.h>
#include <HalvaneD3DCommon/TrackedObject.h>

#include <string>

namespace D3D9Headless {

constexpr const char* kLayer = "D3D9";

inline void ReportError(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Error, text); }
inline void ReportWarning(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Warning, text); }
inline void ReportInfo(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Info, text); }

// Reports the misuse as an error naming the call and gives D3DERR_INVALIDCALL.
inline HRESULT Invalid(const char* method, const std::string& what)
{
    ReportError(std::string(method) + ": " + what);
    return D3DERR_INVALIDCALL;
}

class Device;

// The tracked object behind an interface pointer of this layer; null for
// null and for objects that are not this layer's.
template <class Interface>
D3DCommon::TrackedObject* TrackedOf(Interface* object)
{
    return object ? dynamic_cast<D3DCommon::TrackedObject*>(object) : nullptr;
}

// Adds an internal reference to the new object, drops the old one's, stores the new one.
template <class Interface>
void Rebind(Interface*& slot, Interface* object)
{
    if (slot == object) return;
    if (D3DCommon::TrackedObject* added = TrackedOf(object)) added->AddInternal();
    Interface* old = slot;
    slot = object;
    if (D3DCommon::TrackedObject* dropped = TrackedOf(old)) dropped->ReleaseInternal();
}

// What an object says when it stands in the way of a Reset: "" when it does not.
class ResetBlocker {
public:
    virtual ~ResetBlocker() = default;
    virtual std::string WhyBlocksReset() const = 0;
};

class DeviceChildBase {
public:
    explicit DeviceChildBase(Device* device) : device_(device) {}
    virtual ~DeviceChildBase() = default;
    Device* OwnerDevice() const { return device_; }

private:
    Device* device_;
};

void AddDeviceReference(Device* device, IDirect3DDevice9** out);

template <class Interface>
class DeviceChild : public D3DCommon::ComObject<Interface>, public DeviceChildBase {
public:
    DeviceChild(Device* device, D3DCommon::ObjectTracker* tracker, const char* typeName)
        : D3DCommon::ComObject<Interface>(tracker, typeName), DeviceChildBase(device)
    {
    }

    HRESULT GetDevice(IDirect3DDevice9** out) override
    {
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (!this->CheckAlive("GetDevice")) return D3DERR_INVALIDCALL;
        AddDeviceReference(OwnerDevice(), out);
        return D3D_OK;
    }
};

// The device an object of this layer belongs to (null for foreign objects).
template <class Interface>
Device* DeviceOf(Interface* object)
{
    auto* child = object ? dynamic_cast<DeviceChildBase*>(object) : nullptr;
    return child ? child->OwnerDevice() : nullptr;
}

template <class Interface>
std::string Describe(Interface* object)
{
    D3DCommon::TrackedObject* tracked = TrackedOf(object);
    return tracked ? tracked->Describe() : object ? "a foreign object" : "null";
}

} // namespace D3D9Headless
