/*
 * Keeps a device context's pipeline bindings in state_ and hands them back. Setters that take
 * slots check the range and arrays first and change nothing if these fail; then each unacceptable
 * object becomes null and the result is stored through Rebind. Getters add a public reference for
 * the caller. Binding a resource through an output view evicts it from shader inputs, while
 * binding it as an input yields to an output already bound on the same side, graphics or compute.
 * The per-stage methods come from one macro over shared helpers.
 */
#include "Context.h"

#include "Device.h"
#include "Resources.h"
#include "Views.h"

#include <algorithm>
#include <type_traits>

namespace D3D11Headless {

namespace {

// Counts a reference that the application must release, as opposed to the internal ones that
// bindings hold. An object without a tracked part is passed over.
template <class Interface>
void AddPublicReference(Interface* object)
{
    if (D3DCommon::TrackedObject* tracked = TrackedOf(object)) tracked->AddPublic();
}

// Used by the getters: it follows the COM rule that an interface handed out carries a reference
// for the receiver. An empty slot comes back as null.
template <class Interface>
Interface* Returned(Interface* object)
{
    AddPublicReference(object);
    return object;
}

// True when slots start to start + count - 1 all exist; a count of 0 at start == slots is still
// valid. With 8 slots, start 6 and count 4 fail because only 2 remain.
bool CheckRange(UINT start, UINT count, UINT slots, const char* method)
{
    // Comparing count with the slots left avoids the sum start + count, which could wrap around
    // for a huge count and pass. The first test keeps the subtraction from going below zero.
    if (start <= slots && count <= slots - start) return true;
    ReportError(std::string(method) + ": slots " + std::to_string(start) + " to " + std::to_string(start + count)
                + " exceed the " + std::to_string(slots) + " slots; the call is ignored");
    return false;
}

// Reports a buffer that was created without the bind flag its use needs. The setters here do not
// act on the result, so such a buffer is reported and still bound. A null buffer passes, since
// unbinding needs no flag.
template <class Interface>
bool HasBindFlag(Interface* buffer, UINT flag, const char* method, const char* what)
{
    ResourceData* data = buffer ? ResourceDataOf(buffer) : nullptr;
    if (!data || (data->bindFlags & flag)) return true;
    ReportError(std::string(method) + ": " + data->Tracked().Describe() + " was not created to be bound as " + what);
    return false;
}

// Indexed like state_.stages, so the order must follow the Stage values; UnbindInputsOf uses it to
// name the stage in its warning.
const char* const kStagePrefixes[D3D11Test::kStageCount] = {"VS", "HS", "DS", "GS", "PS", "CS"};

} // namespace

// Gives null for a null context and for one that is not a Context, so a caller can refuse a
// foreign implementation with one test.
Context* ContextImpl(ID3D11DeviceContext* context) { return context ? dynamic_cast<Context*>(context) : nullptr; }

Context::Context(Device* device, D3D11_DEVICE_CONTEXT_TYPE type)
    : DeviceChild<ID3D11DeviceContext>(device, &device->Tracker(), "ID3D11DeviceContext"), type_(type)
{
}

// Answers for the context interface itself and leaves every other identifier to the base class.
void* Context::Cast(REFIID iid)
{
    if (iid == IID_ID3D11DeviceContext) return static_cast<ID3D11DeviceContext*>(this);
    return DeviceChild<ID3D11DeviceContext>::Cast(iid);
}

// Unbinds everything, so that the context's bindings do not hold on to objects after it is gone.
void Context::OnDestroy() { ClearState(); }

// Appends to the command log. The objects are kept as bare addresses for comparison; no reference
// is taken, so an entry must not be used to reach an object that may have been released.
void Context::AddCommand(const char* name, const void* object, const void* second)
{
    commands_.push_back({name, object, second});
}

// Empties the logs of draws and commands only; the bindings in state_ stay.
void Context::ClearLog()
{
    drawCalls_.clear();
    commands_.clear();
}

// Decides whether an object may be bound. Null is accepted because it means unbinding. For a
// foreign object or one that fails CheckAlive the answer is false, and the setters then bind null
// in its place instead of dropping the call.
template <class Interface>
bool Context::Acceptable(Interface* object, const char* method)
{
    if (!object) return true;
    D3DCommon::TrackedObject* tracked = TrackedOf(object);
    // An object that is not tracked is refused before its device is asked for, so DeviceOf runs
    // only on objects of this layer.
    if (!tracked || DeviceOf(object) != OwnerDevice()) {
        ReportError(std::string(method) + ": the object is not of this device; null is bound instead");
        return false;
    }
    return tracked->CheckAlive(method);
}

void Context::ClearState()
{
    // The bindings are plain pointers, so overwriting state_ alone would give up no references;
    // each binding visited is set to null through Rebind first. The cast gives the null the
    // pointer type of that binding, which differs from one to the next.
    ForEachBinding(state_, [](auto*& binding) { Rebind(binding, static_cast<std::remove_reference_t<decltype(binding)>>(nullptr)); });
    state_ = D3D11Test::PipelineState();
    // The values of an applied pass count only while its shaders are bound, and those have just
    // been unbound.
    appliedPass_.reset();
}

// ---- hazards ----

bool Context::BoundAsOutput(ResourceData* resource, bool computeStage) const
{
    if (!resource) return false;
    // Compute stages are tested against the compute unordered-access views only, the others
    // against the output merger only. A render target may therefore be bound as a compute shader
    // resource without a conflict being found here.
    if (computeStage) {
        for (ID3D11UnorderedAccessView* view : state_.computeUnorderedAccessViews)
            if (ViewData* data = ViewDataOf(view); data && data->resource == resource) return true;
        return false;
    }
    for (ID3D11RenderTargetView* view : state_.renderTargets)
        if (ViewData* data = ViewDataOf(view); data && data->resource == resource) return true;
    if (ViewData* data = ViewDataOf(state_.depthStencilView); data && data->resource == resource) return true;
    for (ID3D11UnorderedAccessView* view : state_.outputUnorderedAccessViews)
        if (ViewData* data = ViewDataOf(view); data && data->resource == resource) return true;
    return false;
}

// Clears the resource from the shader resource slots of all stages, compute included, before it is
// bound as an output. The comparison is by resource, not by view, so a different view of the same
// texture is found too. Each cleared slot gets its own warning, with boundAs naming the new use.
void Context::UnbindInputsOf(ResourceData* resource, const char* boundAs)
{
    if (!resource) return;
    for (int stage = 0; stage < D3D11Test::kStageCount; ++stage) {
        auto& views = state_.stages[stage].shaderResources;
        for (UINT slot = 0; slot < D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT; ++slot) {
            ViewData* data = ViewDataOf(views[slot]);
            if (!data || data->resource != resource) continue;
            ReportWarning(resource->Tracked().Describe() + " being bound as " + boundAs + " is still bound as input: "
                          + kStagePrefixes[stage] + " shader resource slot " + std::to_string(slot) + " is forced to null");
            Rebind(views[slot], static_cast<ID3D11ShaderResourceView*>(nullptr));
        }
    }
}

// Called when the output merger is about to take the resource. Together with
// UnbindGraphicsOutputsOf it makes the later binding win between the graphics and the compute
// outputs.
void Context::UnbindComputeOutputsOf(ResourceData* resource)
{
    for (UINT slot = 0; slot < D3D11_PS_CS_UAV_REGISTER_COUNT; ++slot) {
        ViewData* data = ViewDataOf(state_.computeUnorderedAccessViews[slot]);
        if (!data || data->resource != resource) continue;
        ReportWarning(resource->Tracked().Describe() + " being bound as an output merger output is still bound as an output: "
                      "CS unordered-access view slot " + std::to_string(slot) + " is forced to null");
        Rebind(state_.computeUnorderedAccessViews[slot], static_cast<ID3D11UnorderedAccessView*>(nullptr));
    }
}

// The counterpart for CSSetUnorderedAccessViews: clears render targets, the depth-stencil view and
// the output merger's unordered-access views that show the resource.
void Context::UnbindGraphicsOutputsOf(ResourceData* resource)
{
    // Generic because the three kinds of slot hold different view types; slot is a reference, so
    // Rebind changes state_ itself.
    auto check = [&](auto*& slot, const std::string& name) {
        ViewData* data = ViewDataOf(slot);
        if (!data || data->resource != resource) return;
        ReportWarning(resource->Tracked().Describe() + " being bound as a compute output is still bound as an output: " + name
                      + " is forced to null");
        Rebind(slot, static_cast<std::remove_reference_t<decltype(slot)>>(nullptr));
    };
    for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) check(state_.renderTargets[i], "render target " + std::to_string(i));
    check(state_.depthStencilView, "the depth-stencil view");
    for (UINT i = 0; i < D3D11_PS_CS_UAV_REGISTER_COUNT; ++i)
        check(state_.outputUnorderedAccessViews[i], "OM unordered-access view " + std::to_string(i));
}

// ---- input assembler ----

void Context::IASetInputLayout(ID3D11InputLayout* layout)
{
    // An unacceptable layout unbinds the current one; the earlier layout does not stay in force.
    if (!Acceptable(layout, "ID3D11DeviceContext::IASetInputLayout")) layout = nullptr;
    Rebind(state_.inputLayout, layout);
}

void Context::IAGetInputLayout(ID3D11InputLayout** layout)
{
    if (layout) *layout = Returned(state_.inputLayout);
}

// Changes only slots start to start + count - 1; the others keep their buffers, unlike
// SOSetTargets, which replaces the whole set. Index i of the three arrays belongs to slot start +
// i.
void Context::IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* strides, const UINT* offsets)
{
    const char* method = "ID3D11DeviceContext::IASetVertexBuffers";
    if (!CheckRange(start, count, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT, method)) return;
    // All three arrays are needed even when the buffers in them are null, because strides and
    // offsets are read for each slot.
    if (count > 0 && (!buffers || !strides || !offsets)) {
        ReportError(std::string(method) + ": the buffer, stride and offset arrays are required; the call is ignored");
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        ID3D11Buffer* buffer = buffers[i];
        if (!Acceptable(buffer, method)) buffer = nullptr;
        HasBindFlag(buffer, D3D11_BIND_VERTEX_BUFFER, method, "a vertex buffer");
        Rebind(state_.vertexBuffers[start + i], buffer);
        state_.vertexStrides[start + i] = strides[i];
        state_.vertexOffsets[start + i] = offsets[i];
    }
}

// Each output array is optional and is filled separately. A range that does not fit leaves all of
// them untouched.
void Context::IAGetVertexBuffers(UINT start, UINT count, ID3D11Buffer** buffers, UINT* strides, UINT* offsets)
{
    if (!CheckRange(start, count, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT, "ID3D11DeviceContext::IAGetVertexBuffers")) return;
    for (UINT i = 0; i < count; ++i) {
        if (buffers) buffers[i] = Returned(state_.vertexBuffers[start + i]);
        if (strides) strides[i] = state_.vertexStrides[start + i];
        if (offsets) offsets[i] = state_.vertexOffsets[start + i];
    }
}

void Context::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset)
{
    const char* method = "ID3D11DeviceContext::IASetIndexBuffer";
    if (!Acceptable(buffer, method)) buffer = nullptr;
    // The format matters only with a buffer, so unbinding with null and DXGI_FORMAT_UNKNOWN is not
    // reported. A wrong format is reported but still stored, and IAGetIndexBuffer returns it.
    if (buffer && format != DXGI_FORMAT_R16_UINT && format != DXGI_FORMAT_R32_UINT)
        ReportError(std::string(method) + ": the index format must be DXGI_FORMAT_R16_UINT or DXGI_FORMAT_R32_UINT");
    HasBindFlag(buffer, D3D11_BIND_INDEX_BUFFER, method, "an index buffer");
    Rebind(state_.indexBuffer, buffer);
    state_.indexFormat = format;
    state_.indexOffset = offset;
}

void Context::IAGetIndexBuffer(ID3D11Buffer** buffer, DXGI_FORMAT* format, UINT* offset)
{
    if (buffer) *buffer = Returned(state_.indexBuffer);
    if (format) *format = state_.indexFormat;
    if (offset) *offset = state_.indexOffset;
}

void Context::IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    // A value outside the range is reported and then stored all the same.
    if (topology < D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED || topology > D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP)
        ReportError("ID3D11DeviceContext::IASetPrimitiveTopology: the topology is not offered by this layer");
    state_.topology = topology;
}

void Context::IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology)
{
    if (topology) *topology = state_.topology;
}

// ---- rasterizer ----

void Context::RSSetState(ID3D11RasterizerState* rasterizerState)
{
    if (!Acceptable(rasterizerState, "ID3D11DeviceContext::RSSetState")) rasterizerState = nullptr;
    Rebind(state_.rasterizerState, rasterizerState);
}

void Context::RSGetState(ID3D11RasterizerState** rasterizerState)
{
    if (rasterizerState) *rasterizerState = Returned(state_.rasterizerState);
}

void Context::RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports)
{
    const char* method = "ID3D11DeviceContext::RSSetViewports";
    if (!CheckRange(0, count, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE, method)) return;
    if (count > 0 && !viewports) {
        ReportError(std::string(method) + ": pViewports is null; the call is ignored");
        return;
    }
    // Each bad viewport is reported by its index, but the whole array is stored regardless. Only a
    // bad count or a null array makes the call do nothing.
    for (UINT i = 0; i < count; ++i)
        if (viewports[i].Width < 0 || viewports[i].Height < 0 || viewports[i].MinDepth < 0 || viewports[i].MaxDepth > 1
            || viewports[i].MinDepth > viewports[i].MaxDepth)
            ReportError(std::string(method) + ": viewport " + std::to_string(i) + " has a negative size or a depth range outside [0, 1]");
    // Replaces the full list, so a count of 0 leaves no viewport bound.
    state_.viewports.assign(viewports, viewports + count);
}

// With viewports null, *count receives the number bound. Otherwise *count is the capacity on entry
// and the number of real entries on return: with 2 bound and a capacity of 4, entries 2 and 3 are
// zeroed and *count becomes 2.
void Context::RSGetViewports(UINT* count, D3D11_VIEWPORT* viewports)
{
    if (!count) return;
    UINT bound = static_cast<UINT>(state_.viewports.size());
    if (viewports) {
        // Entries beyond the bound ones are cleared, so the caller's array holds no leftover
        // values.
        for (UINT i = 0; i < *count; ++i) viewports[i] = i < bound ? state_.viewports[i] : D3D11_VIEWPORT{};
        bound = std::min(bound, *count);
    }
    *count = bound;
}

void Context::RSSetScissorRects(UINT count, const D3D11_RECT* rects)
{
    const char* method = "ID3D11DeviceContext::RSSetScissorRects";
    if (!CheckRange(0, count, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE, method)) return;
    if (count > 0 && !rects) {
        ReportError(std::string(method) + ": pRects is null; the call is ignored");
        return;
    }
    // As with viewports, the new list replaces the old one entirely.
    state_.scissorRects.assign(rects, rects + count);
}

// Works like RSGetViewports: a null array asks for the number bound, and surplus entries are
// zeroed.
void Context::RSGetScissorRects(UINT* count, D3D11_RECT* rects)
{
    if (!count) return;
    UINT bound = static_cast<UINT>(state_.scissorRects.size());
    if (rects) {
        for (UINT i = 0; i < *count; ++i) rects[i] = i < bound ? state_.scissorRects[i] : D3D11_RECT{};
        bound = std::min(bound, *count);
    }
    *count = bound;
}

// ---- output merger ----

void Context::SetOutputs(UINT rtvCount, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth,
                         bool setTargets, UINT uavStart, UINT uavCount, ID3D11UnorderedAccessView* const* uavs,
                         bool setUavs, const char* method)
{
    if (setTargets) {
        if (!CheckRange(0, rtvCount, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, method)) return;
        if (rtvCount > 0 && !views) {
            ReportError(std::string(method) + ": ppRenderTargetViews is null; the call is ignored");
            return;
        }
    }
    if (setUavs) {
        if (!CheckRange(uavStart, uavCount, D3D11_PS_CS_UAV_REGISTER_COUNT, method)) return;
        // Render targets and unordered-access views share one slot numbering, so with 2 targets
        // the views must start at slot 2 or later. A count of 0 is exempt, which lets
        // OMSetRenderTargets pass start 0.
        if (setTargets && uavCount > 0 && uavStart < rtvCount) {
            ReportError(std::string(method) + ": UAVStartSlot must not be below NumRTVs; the call is ignored");
            return;
        }
        if (uavCount > 0 && !uavs) {
            ReportError(std::string(method) + ": ppUnorderedAccessViews is null; the call is ignored");
            return;
        }
    }
    if (setTargets) {
        // Runs over all slots, not just rtvCount: targets beyond the given ones are set to null.
        for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
            ID3D11RenderTargetView* view = i < rtvCount ? views[i] : nullptr;
            if (!Acceptable(view, method)) view = nullptr;
            // The conflicts are cleared before the new view is stored, so the resource is not left
            // as an input or compute output when it becomes a target.
            if (ViewData* data = ViewDataOf(view)) {
                UnbindInputsOf(data->resource, "a render target");
                UnbindComputeOutputsOf(data->resource);
            }
            Rebind(state_.renderTargets[i], view);
        }
        // The depth view is replaced whenever the targets are, so passing null unbinds it.
        if (!Acceptable(depth, method)) depth = nullptr;
        if (ViewData* data = ViewDataOf(depth)) {
            UnbindInputsOf(data->resource, "a depth-stencil target");
            UnbindComputeOutputsOf(data->resource);
        }
        Rebind(state_.depthStencilView, depth);
    }
    if (setUavs) {
        for (UINT i = 0; i < D3D11_PS_CS_UAV_REGISTER_COUNT; ++i) {
            // Slots outside the given range are unbound. With uavStart 2 and uavCount 3, slots 2,
            // 3 and 4 take uavs[0] to uavs[2] and all others become null. CheckRange has already
            // ensured that the sum does not wrap.
            ID3D11UnorderedAccessView* view = i >= uavStart && i < uavStart + uavCount ? uavs[i - uavStart] : nullptr;
            if (!Acceptable(view, method)) view = nullptr;
            if (ViewData* data = ViewDataOf(view)) {
                UnbindInputsOf(data->resource, "an unordered-access view");
                UnbindComputeOutputsOf(data->resource);
            }
            Rebind(state_.outputUnorderedAccessViews[i], view);
        }
    }
}

void Context::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth)
{
    // The form without views also unbinds the output merger's unordered-access views.
    SetOutputs(count, views, depth, true, 0, 0, nullptr, true, "ID3D11DeviceContext::OMSetRenderTargets");
}

void Context::OMSetRenderTargetsAndUnorderedAccessViews(UINT rtvCount, ID3D11RenderTargetView* const* views,
                                                        ID3D11DepthStencilView* depth, UINT uavStart, UINT uavCount,
                                                        ID3D11UnorderedAccessView* const* uavs, const UINT*)
{
    // The two KEEP values are markers, not counts. They are turned into flags here and replaced by
    // 0, so that SetOutputs never treats one as a number of slots.
    bool setTargets = rtvCount != D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL;
    bool setUavs = uavCount != D3D11_KEEP_UNORDERED_ACCESS_VIEWS;
    SetOutputs(setTargets ? rtvCount : 0, views, depth, setTargets, setUavs ? uavStart : 0, setUavs ? uavCount : 0, uavs,
               setUavs, "ID3D11DeviceContext::OMSetRenderTargetsAndUnorderedAccessViews");
}

void Context::OMGetRenderTargets(UINT count, ID3D11RenderTargetView** views, ID3D11DepthStencilView** depth)
{
    // The null view array skips the unordered-access part, so no references are added for views
    // the caller did not ask about.
    OMGetRenderTargetsAndUnorderedAccessViews(count, views, depth, 0, 0, nullptr);
}

void Context::OMGetRenderTargetsAndUnorderedAccessViews(UINT rtvCount, ID3D11RenderTargetView** views,
                                                        ID3D11DepthStencilView** depth, UINT uavStart, UINT uavCount,
                                                        ID3D11UnorderedAccessView** uavs)
{
    const char* method = "ID3D11DeviceContext::OMGetRenderTargetsAndUnorderedAccessViews";
    // The three parts are independent: a bad target range leaves views unwritten, but the depth
    // view is still returned.
    if (views && CheckRange(0, rtvCount, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, method))
        for (UINT i = 0; i < rtvCount; ++i) views[i] = Returned(state_.renderTargets[i]);
    if (depth) *depth = Returned(state_.depthStencilView);
    if (uavs && CheckRange(uavStart, uavCount, D3D11_PS_CS_UAV_REGISTER_COUNT, method))
        for (UINT i = 0; i < uavCount; ++i) uavs[i] = Returned(state_.outputUnorderedAccessViews[uavStart + i]);
}

void Context::OMSetDepthStencilState(ID3D11DepthStencilState* depthState, UINT stencilRef)
{
    if (!Acceptable(depthState, "ID3D11DeviceContext::OMSetDepthStencilState")) depthState = nullptr;
    Rebind(state_.depthStencilState, depthState);
    // The reference value is stored even when the state object was refused or null.
    state_.stencilRef = stencilRef;
}

void Context::OMGetDepthStencilState(ID3D11DepthStencilState** depthState, UINT* stencilRef)
{
    if (depthState) *depthState = Returned(state_.depthStencilState);
    if (stencilRef) *stencilRef = state_.stencilRef;
}

void Context::OMSetBlendState(ID3D11BlendState* blendState, const FLOAT factor[4], UINT sampleMask)
{
    if (!Acceptable(blendState, "ID3D11DeviceContext::OMSetBlendState")) blendState = nullptr;
    Rebind(state_.blendState, blendState);
    // A null factor stands for 1 in all four components, as in Direct3D 11.
    for (int i = 0; i < 4; ++i) state_.blendFactor[i] = factor ? factor[i] : 1.0f;
    state_.sampleMask = sampleMask;
}

void Context::OMGetBlendState(ID3D11BlendState** blendState, FLOAT factor[4], UINT* sampleMask)
{
    if (blendState) *blendState = Returned(state_.blendState);
    // An array parameter is really a pointer, so the caller may pass null to skip the factor.
    if (factor)
        for (int i = 0; i < 4; ++i) factor[i] = state_.blendFactor[i];
    if (sampleMask) *sampleMask = state_.sampleMask;
}

// ---- stream output ----

void Context::SOSetTargets(UINT count, ID3D11Buffer* const* targets, const UINT*)
{
    const char* method = "ID3D11DeviceContext::SOSetTargets";
    if (!CheckRange(0, count, D3D11_SO_BUFFER_SLOT_COUNT, method)) return;
    if (count > 0 && !targets) {
        ReportError(std::string(method) + ": ppSOTargets is null; the call is ignored");
        return;
    }
    // All slots are replaced, and those from count onwards become null. SOSetTargets(0, nullptr,
    // nullptr) therefore unbinds every stream-output target.
    for (UINT i = 0; i < D3D11_SO_BUFFER_SLOT_COUNT; ++i) {
        ID3D11Buffer* buffer = i < count ? targets[i] : nullptr;
        if (!Acceptable(buffer, method)) buffer = nullptr;
        HasBindFlag(buffer, D3D11_BIND_STREAM_OUTPUT, method, "a stream-output target");
        Rebind(state_.streamOutTargets[i], buffer);
    }
}

// A null array or a range that does not fit leaves the caller's memory unwritten.
void Context::SOGetTargets(UINT count, ID3D11Buffer** targets)
{
    if (!targets || !CheckRange(0, count, D3D11_SO_BUFFER_SLOT_COUNT, "ID3D11DeviceContext::SOGetTargets")) return;
    for (UINT i = 0; i < count; ++i) targets[i] = Returned(state_.streamOutTargets[i]);
}

// ---- shader stages ----

void Context::SetShader(Stage stage, ID3D11DeviceChild* shader, ID3D11ClassInstance* const* instances, UINT count,
                        const char* method)
{
    D3D11Test::StageState& slots = state_.StageOf(stage);
    if (count > D3D11_SHADER_MAX_INTERFACES || (count > 0 && !instances)) {
        ReportError(std::string(method) + ": bad class instances; the call is ignored");
        return;
    }
    if (!Acceptable(shader, method)) shader = nullptr;
    Rebind(slots.shader, shader);
    // Refused instances stay as null entries, so the others keep their positions in the list.
    std::vector<ID3D11ClassInstance*> kept(count, nullptr);
    for (UINT i = 0; i < count; ++i) {
        ID3D11ClassInstance* instance = Acceptable(instances[i], method) ? instances[i] : nullptr;
        // The list is a plain vector that Rebind does not manage, so its references are counted by
        // hand: one added for each entry kept, one released for each entry replaced.
        if (TrackedOf(instance)) TrackedOf(instance)->AddInternal();
        kept[i] = instance;
    }
    // The old references go only after the new ones were added. An instance found in both lists
    // would otherwise lose its last reference in between.
    for (ID3D11ClassInstance* old : slots.classInstances)
        if (TrackedOf(old)) TrackedOf(old)->ReleaseInternal();
    slots.classInstances = std::move(kept);
}

// Without count the instances are not written at all. With count but no array, *count receives the
// number bound; with both, it is the capacity on entry and surplus entries become null.
void Context::GetShader(Stage stage, ID3D11DeviceChild** shader, ID3D11ClassInstance** instances, UINT* count)
{
    const D3D11Test::StageState& slots = state_.StageOf(stage);
    if (shader) *shader = Returned(slots.shader);
    if (!count) return;
    UINT bound = static_cast<UINT>(slots.classInstances.size());
    if (instances) {
        for (UINT i = 0; i < *count; ++i) instances[i] = i < bound ? Returned(slots.classInstances[i]) : nullptr;
        bound = std::min(bound, *count);
    }
    *count = bound;
}

// Changes only the named slots of one stage. The checks come first, so a bad range or a missing
// array leaves the stage as it was.
void Context::SetConstantBuffers(Stage stage, UINT start, UINT count, ID3D11Buffer* const* buffers, const char* method)
{
    if (!CheckRange(start, count, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT, method)) return;
    if (count > 0 && !buffers) {
        ReportError(std::string(method) + ": ppConstantBuffers is null; the call is ignored");
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        // Each buffer is judged separately: a refused one empties its own slot, and the rest of
        // the array is still bound.
        ID3D11Buffer* buffer = Acceptable(buffers[i], method) ? buffers[i] : nullptr;
        HasBindFlag(buffer, D3D11_BIND_CONSTANT_BUFFER, method, "a constant buffer");
        Rebind(state_.StageOf(stage).constantBuffers[start + i], buffer);
    }
}

// Follows the pattern of SetConstantBuffers, without a bind flag check, since samplers are not
// resources.
void Context::SetSamplers(Stage stage, UINT start, UINT count, ID3D11SamplerState* const* samplers, const char* method)
{
    if (!CheckRange(start, count, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, method)) return;
    if (count > 0 && !samplers) {
        ReportError(std::string(method) + ": ppSamplers is null; the call is ignored");
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        ID3D11SamplerState* sampler = Acceptable(samplers[i], method) ? samplers[i] : nullptr;
        Rebind(state_.StageOf(stage).samplers[start + i], sampler);
    }
}

// Binds views as inputs of one stage. An output binding takes precedence here: the view is dropped
// and the output stays.
void Context::SetShaderResources(Stage stage, UINT start, UINT count, ID3D11ShaderResourceView* const* views,
                                 const char* method)
{
    if (!CheckRange(start, count, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT, method)) return;
    if (count > 0 && !views) {
        ReportError(std::string(method) + ": ppShaderResourceViews is null; the call is ignored");
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        ID3D11ShaderResourceView* view = Acceptable(views[i], method) ? views[i] : nullptr;
        ViewData* data = ViewDataOf(view);
        // For example, when a texture is render target 0 and is given to pixel shader slot 3, slot
        // 3 becomes null with a warning. The previous view in that slot is lost as well.
        if (data && BoundAsOutput(data->resource, stage == Stage::Compute)) {
            ReportWarning(std::string(method) + ": " + data->resource->Tracked().Describe()
                          + " is bound as an output; slot " + std::to_string(start + i) + " is forced to null");
            view = nullptr;
        }
        Rebind(state_.StageOf(stage).shaderResources[start + i], view);
    }
}

// Defines the eight shader, constant buffer, sampler and resource methods of one stage. P is the
// method prefix, also pasted into the reported names, and StageName the Stage value. GetShader
// asks for the shader only if the caller wants it, since otherwise a public reference would be
// added that nobody releases. Its downcast relies on the slot holding a shader of ShaderType,
// which the typed SetShader ensures.
#define HALVANE_CONTEXT_STAGE(P, ShaderType, StageName)                                                                    \
    void Context::P##SetShader(ShaderType* shader, ID3D11ClassInstance* const* instances, UINT count)                     \
    {                                                                                                                     \
        SetShader(Stage::StageName, shader, instances, count, "ID3D11DeviceContext::" #P "SetShader");                    \
    }                                                                                                                     \
    void Context::P##GetShader(ShaderType** shader, ID3D11ClassInstance** instances, UINT* count)                         \
    {                                                                                                                     \
        ID3D11DeviceChild* bound = nullptr;                                                                               \
        GetShader(Stage::StageName, shader ? &bound : nullptr, instances, count);                                         \
        if (shader) *shader = static_cast<ShaderType*>(bound);                                                            \
    }                                                                                                                     \
    void Context::P##SetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers)                             \
    {                                                                                                                     \
        SetConstantBuffers(Stage::StageName, start, count, buffers, "ID3D11DeviceContext::" #P "SetConstantBuffers");     \
    }                                                                                                                     \
    void Context::P##GetConstantBuffers(UINT start, UINT count, ID3D11Buffer** buffers)                                   \
    {                                                                                                                     \
        if (!buffers || !CheckRange(start, count, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT,                      \
                                    "ID3D11DeviceContext::" #P "GetConstantBuffers"))                                     \
            return;                                                                                                       \
        for (UINT i = 0; i < count; ++i) buffers[i] = Returned(state_.StageOf(Stage::StageName).constantBuffers[start + i]); \
    }                                                                                                                     \
    void Context::P##SetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers)                             \
    {                                                                                                                     \
        SetSamplers(Stage::StageName, start, count, samplers, "ID3D11DeviceContext::" #P "SetSamplers");                  \
    }                                                                                                                     \
    void Context::P##GetSamplers(UINT start, UINT count, ID3D11SamplerState** samplers)                                   \
    {                                                                                                                     \
        if (!samplers || !CheckRange(start, count, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT,                                 \
                                     "ID3D11DeviceContext::" #P "GetSamplers"))                                           \
            return;                                                                                                       \
        for (UINT i = 0; i < count; ++i) samplers[i] = Returned(state_.StageOf(Stage::StageName).samplers[start + i]);   \
    }                                                                                                                     \
    void Context::P##SetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views)                  \
    {                                                                                                                     \
        SetShaderResources(Stage::StageName, start, count, views, "ID3D11DeviceContext::" #P "SetShaderResources");      \
    }                                                                                                                     \
    void Context::P##GetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView** views)                        \
    {                                                                                                                     \
        if (!views || !CheckRange(start, count, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT,                             \
                                  "ID3D11DeviceContext::" #P "GetShaderResources"))                                       \
            return;                                                                                                       \
        for (UINT i = 0; i < count; ++i) views[i] = Returned(state_.StageOf(Stage::StageName).shaderResources[start + i]); \
    }

// The prefix, shader type and Stage value in a row must belong together; a mismatch between prefix
// and stage would compile but write to another stage's slots.
HALVANE_CONTEXT_STAGE(VS, ID3D11VertexShader, Vertex)
HALVANE_CONTEXT_STAGE(HS, ID3D11HullShader, Hull)
HALVANE_CONTEXT_STAGE(DS, ID3D11DomainShader, Domain)
HALVANE_CONTEXT_STAGE(GS, ID3D11GeometryShader, Geometry)
HALVANE_CONTEXT_STAGE(PS, ID3D11PixelShader, Pixel)
HALVANE_CONTEXT_STAGE(CS, ID3D11ComputeShader, Compute)

#undef HALVANE_CONTEXT_STAGE

void Context::CSSetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView* const* views, const UINT*)
{
    // Only the named slots change, in contrast to the output merger's unordered-access views,
    // where the slots outside the range are unbound.
    const char* method = "ID3D11DeviceContext::CSSetUnorderedAccessViews";
    if (!CheckRange(start, count, D3D11_PS_CS_UAV_REGISTER_COUNT, method)) return;
    if (count > 0 && !views) {
        ReportError(std::string(method) + ": ppUnorderedAccessViews is null; the call is ignored");
        return;
    }
    for (UINT i = 0; i < count; ++i) {
        ID3D11UnorderedAccessView* view = Acceptable(views[i], method) ? views[i] : nullptr;
        // The new compute output wins: the resource is first removed from the shader inputs of all
        // stages and from the output merger, each removal with a warning.
        if (ViewData* data = ViewDataOf(view)) {
            UnbindInputsOf(data->resource, "a compute unordered-access view");
            UnbindGraphicsOutputsOf(data->resource);
        }
        Rebind(state_.computeUnorderedAccessViews[start + i], view);
    }
}

void Context::CSGetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView** views)
{
    if (!views || !CheckRange(start, count, D3D11_PS_CS_UAV_REGISTER_COUNT, "ID3D11DeviceContext::CSGetUnorderedAccessViews"))
        return;
    // As in the other getters, each non-null view comes with a reference that the caller must
    // release.
    for (UINT i = 0; i < count; ++i) views[i] = Returned(state_.computeUnorderedAccessViews[start + i]);
}

} // namespace D3D11Headless
