#pragma once
// Blend, depth-stencil, rasterizer and sampler states. As the run time does,
// the device hands out one object per distinct description: creating a state
// equal to a live one returns that one with a reference added.
#include "DeviceChild.h"
#include "InterfaceTraits.h"

namespace D3D11Headless {

void ForgetState(Device* device, D3DCommon::TrackedObject* state);

template <class Interface, class Desc>
class StateObject final : public DeviceChild<Interface> {
public:
    StateObject(Device* device, D3DCommon::ObjectTracker* tracker, const Desc& desc)
        : DeviceChild<Interface>(device, tracker, InterfaceTraits<Interface>::kName), desc_(desc)
    {
    }

    void GetDesc(Desc* out) override
    {
        if (out) *out = desc_;
    }
    const Desc& Description() const { return desc_; }

protected:
    void* Cast(REFIID iid) override
    {
        if (iid == InterfaceTraits<Interface>::Iid()) return static_cast<Interface*>(this);
        return DeviceChild<Interface>::Cast(iid);
    }
    void OnDestroy() override { ForgetState(this->OwnerDevice(), this); }

private:
    Desc desc_;
};

using BlendState = StateObject<ID3D11BlendState, D3D11_BLEND_DESC>;
using DepthStencilState = StateObject<ID3D11DepthStencilState, D3D11_DEPTH_STENCIL_DESC>;
using RasterizerState = StateObject<ID3D11RasterizerState, D3D11_RASTERIZER_DESC>;
using SamplerState = StateObject<ID3D11SamplerState, D3D11_SAMPLER_DESC>;

bool SameDesc(const D3D11_BLEND_DESC& a, const D3D11_BLEND_DESC& b);
bool SameDesc(const D3D11_DEPTH_STENCIL_DESC& a, const D3D11_DEPTH_STENCIL_DESC& b);
bool SameDesc(const D3D11_RASTERIZER_DESC& a, const D3D11_RASTERIZER_DESC& b);
bool SameDesc(const D3D11_SAMPLER_DESC& a, const D3D11_SAMPLER_DESC& b);

// Empty when the description is valid, else what is wrong with it.
std::string CheckDesc(const D3D11_BLEND_DESC& desc);
std::string CheckDesc(const D3D11_DEPTH_STENCIL_DESC& desc);
std::string CheckDesc(const D3D11_RASTERIZER_DESC& desc);
std::string CheckDesc(const D3D11_SAMPLER_DESC& desc);

} // namespace D3D11Headless
