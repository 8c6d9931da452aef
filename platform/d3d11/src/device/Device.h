#pragma once
// The headless device: creates and validates resources, views, states,
// shaders and contexts; owns every object it made (TrackedObject.h) and
// reports the ones still referenced when its last reference goes.
#include "DeviceChild.h"
#include "StateObjects.h"

#include <HalvaneD3D11Test/Device.h>
#include <HalvaneFX/ShaderCode.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace D3D11Headless {

class Context;

class Device final : public ID3D11Device {
public:
    explicit Device(const D3D11Test::DeviceOptions& options);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData, ID3D11Buffer** buffer) override;
    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture2D** texture) override;
    HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D11ShaderResourceView** view) override;
    HRESULT CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                      ID3D11UnorderedAccessView** view) override;
    HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D11RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D11DepthStencilView** view) override;
    HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature, SIZE_T length,
                              ID3D11InputLayout** layout) override;
    HRESULT CreateVertexShader(const void* code, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11VertexShader** shader) override;
    HRESULT CreateHullShader(const void* code, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11HullShader** shader) override;
    HRESULT CreateDomainShader(const void* code, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11DomainShader** shader) override;
    HRESULT CreateGeometryShader(const void* code, SIZE_T length, ID3D11ClassLinkage* linkage,
                                 ID3D11GeometryShader** shader) override;
    HRESULT CreatePixelShader(const void* code, SIZE_T length, ID3D11ClassLinkage* linkage, ID3D11PixelShader** shader) override;
    HRESULT CreateComputeShader(const void* code, SIZE_T length, ID3D11ClassLinkage* linkage,
                                ID3D11ComputeShader** shader) override;
    HRESULT CreateClassLinkage(ID3D11ClassLinkage** linkage) override;
    HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
    HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) override;
    HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) override;
    HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) override;
    HRESULT CreateDeferredContext(UINT flags, ID3D11DeviceContext** context) override;
    D3D_FEATURE_LEVEL GetFeatureLevel() override { return options_.featureLevel; }
    void GetImmediateContext(ID3D11DeviceContext** context) override;

    // For objects the layer makes on its own behalf (effects): the same
    // creation without failure injection.
    HRESULT MakeBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData, ID3D11Buffer** buffer);
    HRESULT MakeTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData, ID3D11Texture2D** texture);
    // The largest texture side of the device's feature level.
    UINT MaxTextureSide() const;
    HRESULT MakeBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state);
    HRESULT MakeDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state);
    HRESULT MakeRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state);
    HRESULT MakeSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state);
    // Shaders from a description (checked against the feature level).
    HRESULT MakeShader(const HalvaneFX::ShaderCode& code, const char* method, ID3D11DeviceChild** shader);

    D3DCommon::ObjectTracker& Tracker() { return tracker_; }
    const D3D11Test::DeviceOptions& Options() const { return options_; }
    Context* Immediate() const { return immediate_; }
    ULONG PublicRefs() const { return refs_.load(); }
    void ForgetState(D3DCommon::TrackedObject* state);

private:
    ~Device();

    HRESULT CreateShaderFromBytes(const void* code, SIZE_T length, HalvaneFX::ShaderStage stage, const char* method,
                                  ID3D11DeviceChild** shader);
    template <class Object, class Desc, class Interface>
    HRESULT MakeState(std::vector<Object*>& cache, const Desc* desc, const char* method, Interface** state);

    D3D11Test::DeviceOptions options_;
    std::atomic<ULONG> refs_{1};
    D3DCommon::ObjectTracker tracker_{kLayer};
    Context* immediate_ = nullptr;
    std::mutex stateMutex_;
    std::vector<BlendState*> blendStates_;
    std::vector<DepthStencilState*> depthStencilStates_;
    std::vector<RasterizerState*> rasterizerStates_;
    std::vector<SamplerState*> samplerStates_;
};

// The device behind an interface pointer of this layer (null for foreign ones).
Device* DeviceImpl(ID3D11Device* device);

} // namespace D3D11Headless
