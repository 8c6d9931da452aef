#pragma once
// Everything bound to a device context, as plain values and pointers (no
// references held). Comparable, so that a test can check that a context is
// left as it was found.
#include <HalvaneD3D11/d3d11.h>

#include <string>
#include <vector>

namespace D3D11Test {

enum class Stage { Vertex, Hull, Domain, Geometry, Pixel, Compute };
constexpr int kStageCount = 6;
const char* StageName(Stage stage);  // "VS", "HS", "DS", "GS", "PS", "CS"

struct StageState {
    ID3D11DeviceChild* shader = nullptr;
    std::vector<ID3D11ClassInstance*> classInstances;
    ID3D11Buffer* constantBuffers[D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT] = {};
    ID3D11SamplerState* samplers[D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT] = {};
    ID3D11ShaderResourceView* shaderResources[D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT] = {};
};

struct PipelineState {
    ID3D11InputLayout* inputLayout = nullptr;
    ID3D11Buffer* vertexBuffers[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    UINT vertexStrides[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    UINT vertexOffsets[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    ID3D11Buffer* indexBuffer = nullptr;
    DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset = 0;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;

    ID3D11RasterizerState* rasterizerState = nullptr;
    std::vector<D3D11_VIEWPORT> viewports;
    std::vector<D3D11_RECT> scissorRects;

    ID3D11RenderTargetView* renderTargets[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
    ID3D11DepthStencilView* depthStencilView = nullptr;
    ID3D11UnorderedAccessView* outputUnorderedAccessViews[D3D11_PS_CS_UAV_REGISTER_COUNT] = {};
    ID3D11DepthStencilState* depthStencilState = nullptr;
    UINT stencilRef = 0;
    ID3D11BlendState* blendState = nullptr;
    FLOAT blendFactor[4] = {1, 1, 1, 1};
    UINT sampleMask = 0xffffffff;

    ID3D11Buffer* streamOutTargets[D3D11_SO_BUFFER_SLOT_COUNT] = {};

    StageState stages[kStageCount];
    ID3D11UnorderedAccessView* computeUnorderedAccessViews[D3D11_PS_CS_UAV_REGISTER_COUNT] = {};

    StageState& StageOf(Stage stage) { return stages[static_cast<int>(stage)]; }
    const StageState& StageOf(Stage stage) const { return stages[static_cast<int>(stage)]; }
};

// One line per binding that differs, e.g. "PS shader resource 3: 0x1 / 0x2".
std::vector<std::string> Differences(const PipelineState& a, const PipelineState& b);
inline bool operator==(const PipelineState& a, const PipelineState& b) { return Differences(a, b).empty(); }
inline bool operator!=(const PipelineState& a, const PipelineState& b) { return !(a == b); }

// What is bound to the context now.
PipelineState CaptureState(ID3D11DeviceContext* context);

} // namespace D3D11Test
