#pragma once
// Base of the objects a device hands out: tracked by the device, reference
// counted (see TrackedObject.h), answering GetDevice; and the messages of
// this layer.
#include <HalvaneD3D9/d3d9.h>
#include <HalvaneD3DCommon/DebugLayer.h>
#include <HalvaneD3DCommon/DeviceChild.h>
#include <HalvaneD3DCommon/FailurePlan.h>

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

// What an object says when it stands in the way of a Reset: "" when it does not.
class ResetBlocker {
public:
    virtual ~ResetBlocker() = default;
    virtual std::string WhyBlocksReset() const = 0;
};

using D3DCommon::Describe;
using D3DCommon::Rebind;
using D3DCommon::TrackedOf;
using DeviceChildBase = D3DCommon::DeviceChildBase<Device>;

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
    return D3DCommon::DeviceOf<Device>(object);
}

} // namespace D3D9Headless
