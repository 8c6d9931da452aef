#pragma once
// Name and identifier of each interface, for the templates that implement
// several interfaces alike.
#include <HalvaneD3D11/d3d11.h>

namespace D3D11Headless {

template <class Interface>
struct InterfaceTraits;

#define HALVANE_D3D11_TRAITS(Interface)                      \
    template <>                                              \
    struct InterfaceTraits<Interface> {                      \
        static const IID& Iid() { return IID_##Interface; } \
        static constexpr const char* kName = #Interface;    \
    };

HALVANE_D3D11_TRAITS(ID3D11ShaderResourceView)
HALVANE_D3D11_TRAITS(ID3D11UnorderedAccessView)
HALVANE_D3D11_TRAITS(ID3D11RenderTargetView)
HALVANE_D3D11_TRAITS(ID3D11DepthStencilView)
HALVANE_D3D11_TRAITS(ID3D11DepthStencilState)
HALVANE_D3D11_TRAITS(ID3D11RasterizerState)
HALVANE_D3D11_TRAITS(ID3D11BlendState)
HALVANE_D3D11_TRAITS(ID3D11SamplerState)
HALVANE_D3D11_TRAITS(ID3D11VertexShader)
HALVANE_D3D11_TRAITS(ID3D11HullShader)
HALVANE_D3D11_TRAITS(ID3D11DomainShader)
HALVANE_D3D11_TRAITS(ID3D11GeometryShader)
HALVANE_D3D11_TRAITS(ID3D11PixelShader)
HALVANE_D3D11_TRAITS(ID3D11ComputeShader)

#undef HALVANE_D3D11_TRAITS

} // namespace D3D11Headless
