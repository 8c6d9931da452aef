#pragma once
// Base of the objects a device hands out: tracked by the device, reference
// counted (see TrackedObject.h), answering GetDevice.
#include <HalvaneD3D11/d3d11.h>
#include <HalvaneD3DCommon/DebugLayer.h>
#include <HalvaneD3DCommon/FailurePlan.h>
#include <HalvaneD3DCommon/TrackedObject.h>

#include <string>

namespace D3D11Headless {

class Device;

constexpr const char* kLayer = "D3D11";

inline void ReportError(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Error, text); }
inline void ReportWarning(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Warning, text); }
inline void ReportInfo(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Info, text); }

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

class DeviceChildBase {
public:
    explicit DeviceChildBase(Device* device) : device_(device) {}
    virtual ~DeviceChildBase() = default;
    Device* OwnerDevice() const { return device_; }

private:
    Device* device_;
};

void AddDeviceReference(Device* device, ID3D11Device** out);

template <class Interface>
class DeviceChild : public D3DCommon::ComObject<Interface>, public DeviceChildBase {
public:
    DeviceChild(Device* device, D3DCommon::ObjectTracker* tracker, const char* typeName)
        : D3DCommon::ComObject<Interface>(tracker, typeName), DeviceChildBase(device)
    {
    }

    void GetDevice(ID3D11Device** out) override
    {
        if (!out) return;
        *out = nullptr;
        if (!this->CheckAlive("GetDevice")) return;
        AddDeviceReference(OwnerDevice(), out);
    }

protected:
    void* Cast(REFIID iid) override
    {
        if (iid == IID_ID3D11DeviceChild) return static_cast<ID3D11DeviceChild*>(static_cast<Interface*>(this));
        return D3DCommon::ComObject<Interface>::Cast(iid);
    }
};

// The device an object of this layer belongs to (null for foreign objects).
template <class Interface>
Device* DeviceOf(Interface* object)
{
    auto* child = object ? dynamic_cast<DeviceChildBase*>(object) : nullptr;
    return child ? child->OwnerDevice() : nullptr;
}

// "ID3D11Buffer 'name'" or "null".
template <class Interface>
std::string Describe(Interface* object)
{
    D3DCommon::TrackedObject* tracked = TrackedOf(object);
    return tracked ? tracked->Describe() : object ? "a foreign object" : "null";
}

} // namespace D3D11Headless
