#pragma once
// Base of the objects a device hands out: tracked by the device, reference
// counted (see TrackedObject.h), answering GetDevice.
#include <HalvaneD3D11/d3d11.h>
#include <HalvaneD3DCommon/DebugLayer.h>
#include <HalvaneD3DCommon/DeviceChild.h>
#include <HalvaneD3DCommon/FailurePlan.h>

#include <string>

namespace D3D11Headless {

class Device;

constexpr const char* kLayer = "D3D11";

inline void ReportError(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Error, text); }
inline void ReportWarning(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Warning, text); }
inline void ReportInfo(const std::string& text) { D3DCommon::Report(kLayer, D3DCommon::Severity::Info, text); }

using D3DCommon::Describe;
using D3DCommon::Rebind;
using D3DCommon::TrackedOf;
using DeviceChildBase = D3DCommon::DeviceChildBase<Device>;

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

    HRESULT SetPrivateDataInterface(REFGUID guid, const IUnknown* data) override
    {
        if (!this->CheckAlive("SetPrivateDataInterface")) return E_FAIL;
        this->SetPrivateInterface(guid, const_cast<IUnknown*>(data));
        return S_OK;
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
    return D3DCommon::DeviceOf<Device>(object);
}

} // namespace D3D11Headless
