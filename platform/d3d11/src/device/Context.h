/*
 * Declares the class that stands behind the D3D11 device-context interface, and a helper that
 * walks the bindings it keeps. The public per-stage calls come from a macro, and private
 * counterparts take the stage as an argument, so the pipeline stages can share one set of
 * signatures. Bindings live in one pipeline state, which draws are checked against, while two
 * separate logs collect draw calls and other commands for inspection. The helper gives code that
 * takes references and code that releases them the same list of pointers.
 */
#pragma once
// A device context: keeps every binding exactly as set (with internal
// references), checks calls as a debug layer does, records draws, dispatches
// and resource commands, and does the resource work (map, copy, mip
// generation, clears) in memory. The immediate context and deferred
// contexts are the same machinery.
#include "AppliedPass.h"
#include "DeviceChild.h"

#include <HalvaneD3D11Test/DrawLog.h>

#include <memory>
#include <vector>

namespace D3D11Headless {

// A forward declaration is enough because the class handles this type only through pointers.
class ResourceData;

// P is pasted onto each method name, so passing VS yields VSSetShader, VSGetShader and so on. Each
// line but the last must end in its backslash, with nothing after it, or the macro stops there.
// The override keyword makes the compiler reject a signature that differs from the interface.
#define HALVANE_CONTEXT_STAGE_OVERRIDES(P, ShaderType)                                                            \
    void P##SetShader(ShaderType* shader, ID3D11ClassInstance* const* instances, UINT count) override;            \
    void P##GetShader(ShaderType** shader, ID3D11ClassInstance** instances, UINT* count) override;                \
    void P##SetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) override;                   \
    void P##GetConstantBuffers(UINT start, UINT count, ID3D11Buffer** buffers) override;                         \
    void P##SetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) override;                   \
    void P##GetSamplers(UINT start, UINT count, ID3D11SamplerState** samplers) override;                         \
    void P##SetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) override;         \
    void P##GetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView** views) override;

class Context final : public DeviceChild<ID3D11DeviceContext> {
public:
    Context(Device* device, D3D11_DEVICE_CONTEXT_TYPE type);

    void IASetInputLayout(ID3D11InputLayout* layout) override;
    // As in D3D11 generally, an interface returned by a Get call carries a reference that the
    // caller must release.
    void IAGetInputLayout(ID3D11InputLayout** layout) override;
    // The three arrays run in parallel: entry i belongs to slot start + i. With start 2 and count
    // 3, slots 2, 3 and 4 are addressed.
    void IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* strides, const UINT* offsets) override;
    void IAGetVertexBuffers(UINT start, UINT count, ID3D11Buffer** buffers, UINT* strides, UINT* offsets) override;
    void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IAGetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format, UINT* offset) override;
    void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) override;
    void IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) override;

    void RSSetState(ID3D11RasterizerState* state) override;
    void RSGetState(ID3D11RasterizerState** state) override;
    void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) override;
    void RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT count, const D3D11_RECT* rects) override;
    void RSGetScissorRects(UINT* count, D3D11_RECT* rects) override;

    void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) override;
    void OMSetRenderTargetsAndUnorderedAccessViews(UINT rtvCount, ID3D11RenderTargetView* const* views,
                                                   ID3D11DepthStencilView* depth, UINT uavStart, UINT uavCount,
                                                   ID3D11UnorderedAccessView* const* uavs, const UINT* initialCounts) override;
    void OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depth) override;
    void OMGetRenderTargetsAndUnorderedAccessViews(UINT rtvCount, ID3D11RenderTargetView** views,
                                                   ID3D11DepthStencilView** depth, UINT uavStart, UINT uavCount,
                                                   ID3D11UnorderedAccessView** uavs) override;
    void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) override;
    void OMGetDepthStencilState(ID3D11DepthStencilState** state, UINT* stencilRef) override;
    // An array parameter is really a pointer, so the compiler does not enforce the four elements.
    // D3D11 allows a null factor here, meaning 1 for every component.
    void OMSetBlendState(ID3D11BlendState* state, const FLOAT factor[4], UINT sampleMask) override;
    void OMGetBlendState(ID3D11BlendState** state, FLOAT factor[4], UINT* sampleMask) override;

    void SOSetTargets(UINT count, ID3D11Buffer* const* targets, const UINT* offsets) override;
    void SOGetTargets(UINT count, ID3D11Buffer** targets) override;

    HALVANE_CONTEXT_STAGE_OVERRIDES(VS, ID3D11VertexShader)
    HALVANE_CONTEXT_STAGE_OVERRIDES(HS, ID3D11HullShader)
    HALVANE_CONTEXT_STAGE_OVERRIDES(DS, ID3D11DomainShader)
    HALVANE_CONTEXT_STAGE_OVERRIDES(GS, ID3D11GeometryShader)
    HALVANE_CONTEXT_STAGE_OVERRIDES(PS, ID3D11PixelShader)
    HALVANE_CONTEXT_STAGE_OVERRIDES(CS, ID3D11ComputeShader)
    void CSSetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView* const* views,
                                   const UINT* initialCounts) override;
    void CSGetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView** views) override;

    void Draw(UINT vertexCount, UINT startVertex) override;
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
    void Dispatch(UINT x, UINT y, UINT z) override;

    // The only call in this class that returns an HRESULT, so callers must check it before using
    // the mapped pointer. A successful map is ended by Unmap with the same resource and
    // subresource.
    HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags, D3D11_MAPPED_SUBRESOURCE* mapped) override;
    void Unmap(ID3D11Resource* resource, UINT subresource) override;
    void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
    // Subresources are numbered mip + slice * mipLevels: mip 1 of slice 2 in a texture with 4
    // levels is 1 + 2 * 4 = 9. A null box means the whole source subresource.
    void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                               ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box) override;
    void GenerateMips(ID3D11ShaderResourceView* view) override;
    void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) override;
    void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) override;

    void ClearState() override;
    D3D11_DEVICE_CONTEXT_TYPE GetType() override { return type_; }

    // For effects: what the last applied pass left in force.
    void SetAppliedPass(std::shared_ptr<const AppliedPass> pass) { appliedPass_ = std::move(pass); }
    // The objects are untyped so that a resource, a view or anything else can be logged through
    // one signature; second stays null for commands that concern a single object.
    void AddCommand(const char* name, const void* object, const void* second = nullptr);

    // For inspection.
    const D3D11Test::PipelineState& State() const { return state_; }
    // This refers to the live log, not a snapshot. Recording another call can move the elements,
    // so copy whatever must outlast the next draw.
    const std::vector<D3D11Test::DrawCall>& DrawCalls() const { return drawCalls_; }
    const std::vector<D3D11Test::Command>& Commands() const { return commands_; }
    void ClearLog();

protected:
    // The void pointer loses its type, so it must already be converted to the interface that iid
    // names; the caller cannot adjust it afterwards.
    void* Cast(REFIID iid) override;
    void OnDestroy() override;

private:
    using Stage = D3D11Test::Stage;

    // ID3D11DeviceChild is the common base of the shader interfaces, so type checking happens in
    // the public signatures and the stage argument alone says which kind this is. The method name
    // lets a report cite the public call.
    void SetShader(Stage stage, ID3D11DeviceChild* shader, ID3D11ClassInstance* const* instances, UINT count,
                   const char* method);
    // A pointer to a derived interface pointer does not convert implicitly to ID3D11DeviceChild**,
    // so callers need an explicit cast.
    void GetShader(Stage stage, ID3D11DeviceChild** shader, ID3D11ClassInstance** instances, UINT* count);
    // Slots are counted within one stage: slot 0 of the vertex stage and slot 0 of the pixel stage
    // are separate bindings.
    void SetConstantBuffers(Stage stage, UINT start, UINT count, ID3D11Buffer* const* buffers, const char* method);
    void SetSamplers(Stage stage, UINT start, UINT count, ID3D11SamplerState* const* samplers, const char* method);
    void SetShaderResources(Stage stage, UINT start, UINT count, ID3D11ShaderResourceView* const* views, const char* method);
    // The two flags are separate from the counts because a count of zero already means something,
    // namely binding nothing, and cannot also mean leaving that half alone.
    void SetOutputs(UINT rtvCount, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth, bool setTargets,
                    UINT uavStart, UINT uavCount, ID3D11UnorderedAccessView* const* uavs, bool setUavs, const char* method);

    // An object given to a Set call: null, or alive and of this device; else reported.
    template <class Interface>
    bool Acceptable(Interface* object, const char* method);
    // Resolves binding hazards: a resource written as an output cannot be read as an input.
    void UnbindInputsOf(ResourceData* resource, const char* boundAs);
    // The graphics and compute pipelines cannot both write a resource.
    void UnbindComputeOutputsOf(ResourceData* resource);
    // Conflicts are judged by resource, not by view, since two different views can reach the same
    // memory.
    void UnbindGraphicsOutputsOf(ResourceData* resource);
    bool BoundAsOutput(ResourceData* resource, bool computeStage) const;

    // Draw and dispatch checks; each problem is reported, the call is still recorded.
    void CheckDraw(const char* method, bool indexed, UINT count, UINT start, INT baseVertex);
    void CheckMappedInputs(const char* method, bool compute);
    // One signature serves draws and dispatches: groups matters to a dispatch, the index and
    // vertex arguments to a draw.
    void Record(D3D11Test::CallKind kind, UINT count, UINT start, INT baseVertex, const UINT groups[3]);

    D3D11_DEVICE_CONTEXT_TYPE type_;
    // An object pointer added to this structure must also be added to ForEachBinding, or it will
    // be missed when references are held or dropped.
    D3D11Test::PipelineState state_;
    // Shared ownership keeps a pass alive for whoever still holds it after another pass replaces
    // it here.
    std::shared_ptr<const AppliedPass> appliedPass_;
    std::vector<D3D11Test::DrawCall> drawCalls_;
    std::vector<D3D11Test::Command> commands_;
};

#undef HALVANE_CONTEXT_STAGE_OVERRIDES

// The context behind an interface pointer of this layer (null for foreign ones).
Context* ContextImpl(ID3D11DeviceContext* context);

// Calls visit(binding) for every object pointer of a state, to hold or drop them together.
template <class State, class Visit>
void ForEachBinding(State& state, Visit visit)
{
    // The visitor gets the field itself, so it can reset it, and must accept every pointer type
    // used here, as a generic lambda does. Nothing is filtered: empty slots are visited too, so it
    // must cope with null. Visits count bindings, not objects: a buffer bound in one vertex slot
    // and two constant slots is visited three times, which keeps holds and drops balanced.
    visit(state.inputLayout);
    for (auto& buffer : state.vertexBuffers) visit(buffer);
    visit(state.indexBuffer);
    visit(state.rasterizerState);
    for (auto& view : state.renderTargets) visit(view);
    visit(state.depthStencilView);
    for (auto& view : state.outputUnorderedAccessViews) visit(view);
    visit(state.depthStencilState);
    visit(state.blendState);
    for (auto& buffer : state.streamOutTargets) visit(buffer);
    for (auto& stage : state.stages) {
        visit(stage.shader);
        for (auto& instance : stage.classInstances) visit(instance);
        for (auto& buffer : stage.constantBuffers) visit(buffer);
        for (auto& sampler : stage.samplers) visit(sampler);
        for (auto& view : stage.shaderResources) visit(view);
    }
    // These sit outside the stage loop because they are one list on the state, not a member of
    // each stage.
    for (auto& view : state.computeUnorderedAccessViews) visit(view);
}

} // namespace D3D11Headless
