#pragma once
// Everything bound to a device context, captured before the ocean draws and
// put back afterwards, so the host finds its pipeline as it left it. Each
// captured interface holds the reference its Get call added until it is
// bound again (or the snapshot is dropped).
#include <HalvaneD3D11/d3d11.h>

#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>

#include <deque>

namespace Marova {

class D3D11StateSnapshot : public MemObject {
public:
    static constexpr UINT kClassInstances = 10;
    static constexpr UINT kVertexBuffers = 16;
    static constexpr UINT kRenderTargets = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
    static constexpr UINT kUnorderedAccessViews = D3D11_PS_CS_UAV_REGISTER_COUNT;
    static constexpr UINT kRectangles = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    static constexpr UINT kStreamOutTargets = D3D11_SO_BUFFER_SLOT_COUNT;
    static constexpr UINT kConstantBuffers = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
    static constexpr UINT kSamplers = D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT;
    static constexpr UINT kShaderResources = D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;

    // The stages in capture and restore order: compute, domain, geometry,
    // hull, pixel, vertex.
    enum Stage { COMPUTE, DOMAIN, GEOMETRY, HULL, PIXEL, VERTEX, STAGE_COUNT };

    D3D11StateSnapshot() = default;
    // Releases what was captured and not restored.
    ~D3D11StateSnapshot();

    D3D11StateSnapshot(const D3D11StateSnapshot&) = delete;
    D3D11StateSnapshot& operator=(const D3D11StateSnapshot&) = delete;

    void Capture(ID3D11DeviceContext* context);
    // Binds the capture again, releasing each interface once it is set. The
    // compute stage's unordered-access views are bound again only when
    // bindComputeViews (feature level 11_0 or higher).
    void Restore(ID3D11DeviceContext* context, bool bindComputeViews);

    // One shader stage's bindings.
    struct StageState {
        ID3D11DeviceChild* shader = nullptr;
        ID3D11ClassInstance* classInstances[kClassInstances] = {};
        UINT classInstanceCount = 0;
        ID3D11Buffer* constantBuffers[kConstantBuffers] = {};
        ID3D11SamplerState* samplers[kSamplers] = {};
        ID3D11ShaderResourceView* shaderResources[kShaderResources] = {};
    };

private:
    void RestoreOutputMerger(ID3D11DeviceContext* context);
    void ReleaseAll();

    ID3D11RasterizerState* rasterizerState_ = nullptr;
    ID3D11DepthStencilState* depthStencilState_ = nullptr;
    UINT stencilRef_ = 0;
    ID3D11BlendState* blendState_ = nullptr;
    FLOAT blendFactor_[4] = {0, 0, 0, 0};
    UINT sampleMask_ = 0xffffffff;
    ID3D11InputLayout* inputLayout_ = nullptr;
    ID3D11Buffer* indexBuffer_ = nullptr;
    DXGI_FORMAT indexFormat_ = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset_ = 0;
    D3D11_PRIMITIVE_TOPOLOGY topology_ = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    ID3D11Buffer* vertexBuffers_[kVertexBuffers] = {};
    UINT vertexStrides_[kVertexBuffers] = {};
    UINT vertexOffsets_[kVertexBuffers] = {};
    ID3D11RenderTargetView* renderTargets_[kRenderTargets] = {};
    ID3D11DepthStencilView* depthStencilView_ = nullptr;
    ID3D11UnorderedAccessView* outputViews_[kUnorderedAccessViews] = {};
    D3D11_RECT scissorRects_[kRectangles] = {};
    UINT scissorRectCount_ = 0;
    D3D11_VIEWPORT viewports_[kRectangles] = {};
    UINT viewportCount_ = 0;
    ID3D11Buffer* streamOutTargets_[kStreamOutTargets] = {};
    StageState stages_[STAGE_COUNT];
    ID3D11UnorderedAccessView* computeViews_[kUnorderedAccessViews] = {};
};

// The snapshots a projected grid has taken and not yet restored, newest last.
using SavedStateStack = std::deque<D3D11StateSnapshot*, MarovaAllocator<D3D11StateSnapshot*>>;

} // namespace Marova
