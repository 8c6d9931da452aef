#pragma once
// Views on buffers and textures. A view holds an internal reference on its
// resource and records the part of it that it sees.
#include "DeviceChild.h"
#include "InterfaceTraits.h"
#include "Resources.h"

namespace D3D11Headless {

// The part of a resource a view sees.
struct ViewRange {
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT firstMip = 0;
    UINT mipCount = 1;
    UINT firstSlice = 0;
    UINT sliceCount = 1;
    UINT firstElement = 0;  // buffers
    UINT elementCount = 0;
    UINT elementBytes = 0;
};

class ViewData {
public:
    virtual ~ViewData() = default;

    ResourceData* resource = nullptr;
    ViewRange range;

protected:
    D3DCommon::InternalRef<D3DCommon::TrackedObject> hold_;
};

// The data behind a view of this layer; null for null or foreign objects.
template <class ViewInterface>
ViewData* ViewDataOf(ViewInterface* view)
{
    return view ? dynamic_cast<ViewData*>(view) : nullptr;
}

template <class Interface, class Desc>
class View final : public DeviceChild<Interface>, public ViewData {
public:
    View(Device* device, D3DCommon::ObjectTracker* tracker, ResourceData* viewed, const Desc& desc, const ViewRange& seen)
        : DeviceChild<Interface>(device, tracker, InterfaceTraits<Interface>::kName), desc_(desc)
    {
        resource = viewed;
        range = seen;
        hold_ = D3DCommon::InternalRef<D3DCommon::TrackedObject>(&viewed->Tracked());
    }

    void GetResource(ID3D11Resource** out) override
    {
        if (!out) return;
        *out = nullptr;
        if (!this->CheckAlive("GetResource")) return;
        resource->Tracked().AddPublic();
        *out = resource->AsResource();
    }
    void GetDesc(Desc* out) override
    {
        if (out) *out = desc_;
    }

protected:
    void* Cast(REFIID iid) override
    {
        if (iid == IID_ID3D11View) return static_cast<ID3D11View*>(this);
        if (iid == InterfaceTraits<Interface>::Iid()) return static_cast<Interface*>(this);
        return DeviceChild<Interface>::Cast(iid);
    }
    void OnDestroy() override { hold_.Reset(); }

private:
    Desc desc_;
};

using ShaderResourceView = View<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC>;
using UnorderedAccessView = View<ID3D11UnorderedAccessView, D3D11_UNORDERED_ACCESS_VIEW_DESC>;
using RenderTargetView = View<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC>;
using DepthStencilView = View<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>;

} // namespace D3D11Headless
