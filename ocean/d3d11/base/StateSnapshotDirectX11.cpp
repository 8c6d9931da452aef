/*
 * Copies the bindings of a device context into the snapshot and later binds them again. Capture
 * drops any earlier capture, reads the fixed-function state and runs CaptureStage for each shader
 * stage; Restore mirrors it with RestoreOutputMerger and RestoreStage. ForStage supplies the typed
 * method pointers, so one pair of templates serves all six stages. The members own the references
 * the Get calls added until the matching Set call is done or ReleaseAll drops them. A Restore uses
 * the capture up, so each one needs its own Capture before it.
 */
#include "StateSnapshotDirectX11.h"

#include "DeviceDirectX11.h"

namespace Marova {

namespace {

using StageState = D3D11StateSnapshot::StageState;

// The four binding calls of one shader stage, Get and Set.
template <typename Shader>
struct StageCalls {
    // These are pointers to member functions: the context is supplied at the call, as in
    // (context->*calls.getShader)(...). Only the shader calls depend on the Shader type; the other
    // signatures are the same for every stage.
    void (ID3D11DeviceContext::*getShader)(Shader**, ID3D11ClassInstance**, UINT*);
    void (ID3D11DeviceContext::*setShader)(Shader*, ID3D11ClassInstance* const*, UINT);
    void (ID3D11DeviceContext::*getConstantBuffers)(UINT, UINT, ID3D11Buffer**);
    void (ID3D11DeviceContext::*setConstantBuffers)(UINT, UINT, ID3D11Buffer* const*);
    void (ID3D11DeviceContext::*getSamplers)(UINT, UINT, ID3D11SamplerState**);
    void (ID3D11DeviceContext::*setSamplers)(UINT, UINT, ID3D11SamplerState* const*);
    void (ID3D11DeviceContext::*getShaderResources)(UINT, UINT, ID3D11ShaderResourceView**);
    void (ID3D11DeviceContext::*setShaderResources)(UINT, UINT, ID3D11ShaderResourceView* const*);
};

// Pastes the stage prefix before each method name: with P as CS, P##GetShader becomes CSGetShader.
// The order must match the fields of StageCalls, since the braces initialise them by position.
#define MAROVA_STAGE_CALLS(P, Shader)                                                                  \
    StageCalls<Shader>                                                                                 \
    {                                                                                                  \
        &ID3D11DeviceContext::P##GetShader, &ID3D11DeviceContext::P##SetShader,                        \
            &ID3D11DeviceContext::P##GetConstantBuffers, &ID3D11DeviceContext::P##SetConstantBuffers,  \
            &ID3D11DeviceContext::P##GetSamplers, &ID3D11DeviceContext::P##SetSamplers,                \
            &ID3D11DeviceContext::P##GetShaderResources, &ID3D11DeviceContext::P##SetShaderResources   \
    }

// Taking the array by reference lets N be deduced, so the loop covers every declared slot. The
// code counts on SafeRelease accepting empty slots and clearing the pointer, because ReleaseAll
// later goes over the same members.
template <typename T, std::size_t N>
void ReleaseArray(T* (&objects)[N])
{
    for (T*& object : objects) SafeRelease(object);
}

// Overwrites the pointers in state without releasing them, so state must be empty on entry;
// Capture sees to that by calling ReleaseAll first.
template <typename Shader>
void CaptureStage(ID3D11DeviceContext* context, const StageCalls<Shader>& calls, StageState& state)
{
    // The Get call needs a Shader** of the exact type, while state.shader is the base interface
    // that all stages share, hence the typed local.
    Shader* shader = nullptr;
    // The count goes in as the capacity of classInstances, 10, and comes back as the number of
    // instances bound.
    state.classInstanceCount = D3D11StateSnapshot::kClassInstances;
    (context->*calls.getShader)(&shader, state.classInstances, &state.classInstanceCount);
    state.shader = shader;
    (context->*calls.getConstantBuffers)(0, D3D11StateSnapshot::kConstantBuffers, state.constantBuffers);
    (context->*calls.getSamplers)(0, D3D11StateSnapshot::kSamplers, state.samplers);
    (context->*calls.getShaderResources)(0, D3D11StateSnapshot::kShaderResources, state.shaderResources);
}

// Binds one stage's capture and empties it. The cast of state.shader is valid only if the same
// stage's calls filled state, which holds because Capture and Restore both index stages_ by the
// stage they pass to ForStage.
template <typename Shader>
void RestoreStage(ID3D11DeviceContext* context, const StageCalls<Shader>& calls, StageState& state)
{
    (context->*calls.setShader)(static_cast<Shader*>(state.shader), state.classInstances, state.classInstanceCount);
    // The context holds its own reference once the shader is set, so the one from the Get call can
    // go. Releasing before the Set call could destroy an object about to be bound.
    SafeRelease(state.shader);
    ReleaseArray(state.classInstances);
    state.classInstanceCount = 0;
    (context->*calls.setConstantBuffers)(0, D3D11StateSnapshot::kConstantBuffers, state.constantBuffers);
    ReleaseArray(state.constantBuffers);
    (context->*calls.setSamplers)(0, D3D11StateSnapshot::kSamplers, state.samplers);
    ReleaseArray(state.samplers);
    (context->*calls.setShaderResources)(0, D3D11StateSnapshot::kShaderResources, state.shaderResources);
    ReleaseArray(state.shaderResources);
}

// Drops a stage's references without binding anything, for a capture that is never restored.
void ReleaseStage(StageState& state)
{
    SafeRelease(state.shader);
    ReleaseArray(state.classInstances);
    state.classInstanceCount = 0;
    ReleaseArray(state.constantBuffers);
    ReleaseArray(state.samplers);
    ReleaseArray(state.shaderResources);
}

// Calls capture or restore with the typed calls of a stage.
template <typename Action>
void ForStage(D3D11StateSnapshot::Stage stage, Action action)
{
    switch (stage) {
    case D3D11StateSnapshot::COMPUTE: action(MAROVA_STAGE_CALLS(CS, ID3D11ComputeShader)); break;
    case D3D11StateSnapshot::DOMAIN: action(MAROVA_STAGE_CALLS(DS, ID3D11DomainShader)); break;
    case D3D11StateSnapshot::GEOMETRY: action(MAROVA_STAGE_CALLS(GS, ID3D11GeometryShader)); break;
    case D3D11StateSnapshot::HULL: action(MAROVA_STAGE_CALLS(HS, ID3D11HullShader)); break;
    case D3D11StateSnapshot::PIXEL: action(MAROVA_STAGE_CALLS(PS, ID3D11PixelShader)); break;
    case D3D11StateSnapshot::VERTEX: action(MAROVA_STAGE_CALLS(VS, ID3D11VertexShader)); break;
    default: break;
    }
}

#undef MAROVA_STAGE_CALLS

} // namespace

D3D11StateSnapshot::~D3D11StateSnapshot()
{
    ReleaseAll();
}

void D3D11StateSnapshot::Capture(ID3D11DeviceContext* context)
{
    // Without this, a second Capture with no Restore between would overwrite owned pointers and
    // leak their references.
    ReleaseAll();
    context->RSGetState(&rasterizerState_);
    context->OMGetDepthStencilState(&depthStencilState_, &stencilRef_);
    context->OMGetBlendState(&blendState_, blendFactor_, &sampleMask_);
    context->IAGetInputLayout(&inputLayout_);
    context->IAGetIndexBuffer(&indexBuffer_, &indexFormat_, &indexOffset_);
    context->IAGetPrimitiveTopology(&topology_);
    context->IAGetVertexBuffers(0, kVertexBuffers, vertexBuffers_, vertexStrides_, vertexOffsets_);
    // The views are read from slot 0, so outputViews_[i] belongs to slot i, the numbering
    // RestoreOutputMerger relies on.
    context->OMGetRenderTargetsAndUnorderedAccessViews(kRenderTargets, renderTargets_, &depthStencilView_, 0,
                                                       kUnorderedAccessViews, outputViews_);
    // Goes in as the capacity of the array and comes back as the number bound, which Restore
    // passes on; the viewport count works the same way.
    scissorRectCount_ = kRectangles;
    context->RSGetScissorRects(&scissorRectCount_, scissorRects_);
    viewportCount_ = kRectangles;
    context->RSGetViewports(&viewportCount_, viewports_);
    context->SOGetTargets(kStreamOutTargets, streamOutTargets_);
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        StageState& state = stages_[stage];
        // The auto parameter makes a separate instance of the lambda for each StageCalls type,
        // from which CaptureStage deduces its Shader.
        ForStage(static_cast<Stage>(stage), [&](const auto& calls) { CaptureStage(context, calls, state); });
        // The compute stage has its own unordered-access slots, apart from the output merger's
        // read above.
        if (stage == COMPUTE) context->CSGetUnorderedAccessViews(0, kUnorderedAccessViews, computeViews_);
    }
}

// Sets each object before releasing the captured reference to it. Afterwards the interface members
// are empty, so calling this again without a new Capture would unbind the host's objects rather
// than restore them.
void D3D11StateSnapshot::Restore(ID3D11DeviceContext* context, bool bindComputeViews)
{
    context->IASetInputLayout(inputLayout_);
    SafeRelease(inputLayout_);
    context->RSSetState(rasterizerState_);
    SafeRelease(rasterizerState_);
    context->OMSetDepthStencilState(depthStencilState_, stencilRef_);
    SafeRelease(depthStencilState_);
    context->IASetIndexBuffer(indexBuffer_, indexFormat_, indexOffset_);
    SafeRelease(indexBuffer_);
    context->IASetPrimitiveTopology(topology_);
    context->IASetVertexBuffers(0, kVertexBuffers, vertexBuffers_, vertexStrides_, vertexOffsets_);
    ReleaseArray(vertexBuffers_);
    context->OMSetBlendState(blendState_, blendFactor_, sampleMask_);
    SafeRelease(blendState_);
    RestoreOutputMerger(context);
    context->RSSetScissorRects(scissorRectCount_, scissorRects_);
    context->RSSetViewports(viewportCount_, viewports_);
    const UINT offsets[kStreamOutTargets] = {0, 0, 0, 0};
    context->SOSetTargets(kStreamOutTargets, streamOutTargets_, offsets);
    ReleaseArray(streamOutTargets_);
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        StageState& state = stages_[stage];
        ForStage(static_cast<Stage>(stage), [&](const auto& calls) { RestoreStage(context, calls, state); });
        if (stage == COMPUTE && bindComputeViews) {
            // An initial count of ~0 tells Direct3D to keep the hidden counter of an append or
            // counter buffer; another value would reset it.
            const UINT keepCounters[kUnorderedAccessViews] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
            context->CSSetUnorderedAccessViews(0, kUnorderedAccessViews, computeViews_, keepCounters);
        }
    }
    // Stands outside the condition so that views captured but not bound again are released too.
    ReleaseArray(computeViews_);
}

// The render targets with the depth-stencil view, and the output merger's
// unordered-access views too: they sit in the slots after the last target.
void D3D11StateSnapshot::RestoreOutputMerger(ID3D11DeviceContext* context)
{
    // Becomes the last occupied slot plus one, so gaps are kept: targets in slots 0 and 2 give 3.
    UINT targetCount = 0;
    for (UINT i = 0; i < kRenderTargets; ++i)
        if (renderTargets_[i]) targetCount = i + 1;
    bool anyView = false;
    // Slots below targetCount belong to render targets, so the search starts after them. If all
    // eight are taken, the loop does not run and the plain call below is used.
    for (UINT i = targetCount; i < kUnorderedAccessViews; ++i) anyView = anyView || outputViews_[i];
    if (anyView) {
        const UINT keepCounters[kUnorderedAccessViews] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
        // With a targetCount of 3, the views start at slot 3, number 8 - 3 = 5 and are read from
        // outputViews_ + 3.
        context->OMSetRenderTargetsAndUnorderedAccessViews(targetCount, renderTargets_, depthStencilView_, targetCount,
                                                           kUnorderedAccessViews - targetCount,
                                                           outputViews_ + targetCount, keepCounters);
    } else {
        // All the target slots are passed, so a null entry clears whatever was bound there since
        // the capture.
        context->OMSetRenderTargets(kRenderTargets, renderTargets_, depthStencilView_);
    }
    ReleaseArray(renderTargets_);
    SafeRelease(depthStencilView_);
    ReleaseArray(outputViews_);
}

// Serves the destructor and the start of Capture. After a full Restore it finds only empty
// pointers.
void D3D11StateSnapshot::ReleaseAll()
{
    SafeRelease(rasterizerState_);
    SafeRelease(depthStencilState_);
    SafeRelease(blendState_);
    SafeRelease(inputLayout_);
    SafeRelease(indexBuffer_);
    ReleaseArray(vertexBuffers_);
    ReleaseArray(renderTargets_);
    SafeRelease(depthStencilView_);
    ReleaseArray(outputViews_);
    ReleaseArray(streamOutTargets_);
    for (StageState& state : stages_) ReleaseStage(state);
    ReleaseArray(computeViews_);
}

} // namespace Marova
