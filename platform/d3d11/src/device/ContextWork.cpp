// Draws and dispatches: checked as a debug layer checks them, then recorded
// with the state and effect values in force.
#include "Context.h"

#include "Device.h"
#include "Formats.h"
#include "Resources.h"
#include "Shaders.h"
#include "Views.h"

#include <algorithm>
#include <cstring>

namespace D3D11Headless {

namespace {

void DrawError(const char* method, const std::string& text) { ReportError(std::string(method) + ": " + text); }

// Vertices a vertex-buffer slot holds for its stride, from its offset on.
UINT VerticesIn(ResourceData* buffer, UINT stride, UINT offset)
{
    // An unbound slot or a zero stride gives 0, which also avoids dividing by zero.
    if (!buffer || stride == 0) return 0;
    UINT size = buffer->subresources[0].width;
    // An offset at or past the end would make the unsigned subtraction wrap, so it is answered
    // first. A buffer of 100 bytes with offset 20 and stride 12 holds 80 / 12 = 6 whole vertices;
    // the 8 bytes left over do not count.
    return offset >= size ? 0 : (size - offset) / stride;
}

} // namespace

// Reports each resource that the coming call could use and that is still mapped. The compute flag
// picks the side: a dispatch looks at the compute stage and its unordered-access views, a draw at
// the other stages, the vertex and index buffers and the targets. It only reports; the caller goes
// on to record the call.
void Context::CheckMappedInputs(const char* method, bool compute)
{
    auto check = [&](ID3D11Resource* resource, const std::string& where) {
        ResourceData* data = ResourceDataOf(resource);
        if (data && data->AnyMapped()) DrawError(method, data->Tracked().Describe() + " is mapped while bound as " + where);
    };
    // Takes any view type, finds the resource behind it and passes that to the check above. An
    // empty slot has no view data and is passed over.
    auto checkView = [&](auto* view, const std::string& where) {
        if (ViewData* data = ViewDataOf(view)) check(data->resource->AsResource(), where);
    };
    for (int s = 0; s < D3D11Test::kStageCount; ++s) {
        bool computeStage = s == static_cast<int>(Stage::Compute);
        // A stage without a shader reads nothing, so what is left bound to its slots is no error.
        if (computeStage != compute || !state_.stages[s].shader) continue;
        const char* prefix = D3D11Test::StageName(static_cast<Stage>(s));
        for (UINT i = 0; i < D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT; ++i)
            check(state_.stages[s].constantBuffers[i], std::string(prefix) + " constant buffer " + std::to_string(i));
        for (UINT i = 0; i < D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT; ++i)
            checkView(state_.stages[s].shaderResources[i], std::string(prefix) + " shader resource " + std::to_string(i));
    }
    if (compute) {
        for (UINT i = 0; i < D3D11_PS_CS_UAV_REGISTER_COUNT; ++i)
            checkView(state_.computeUnorderedAccessViews[i], "CS unordered-access view " + std::to_string(i));
        return;
    }
    for (UINT i = 0; i < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++i)
        check(state_.vertexBuffers[i], "vertex buffer " + std::to_string(i));
    check(state_.indexBuffer, "the index buffer");
    for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) checkView(state_.renderTargets[i], "render target " + std::to_string(i));
    checkView(state_.depthStencilView, "the depth-stencil target");
}

// Reports what would make this draw fail or read outside its buffers. It returns nothing and does
// not stop the draw: the caller records it even after errors. Several independent problems can be
// reported for one call, while checks that would only repeat an earlier report are skipped.
void Context::CheckDraw(const char* method, bool indexed, UINT count, UINT start, INT baseVertex)
{
    const ShaderData* vs = ShaderDataOf(state_.StageOf(Stage::Vertex).shader);
    if (!vs) DrawError(method, "no vertex shader is bound");
    if (state_.topology == D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED) DrawError(method, "the primitive topology is not set");
    // Only a warning, and only if there is a target in slot 0 or a depth-stencil view, since
    // without either no viewport is missed.
    if (state_.viewports.empty() && (state_.renderTargets[0] || state_.depthStencilView))
        ReportWarning(std::string(method) + ": no viewport is set");

    auto* layout = state_.inputLayout ? dynamic_cast<InputLayout*>(state_.inputLayout) : nullptr;
    if (vs && !vs->code.inputs.empty()) {
        if (!layout) {
            DrawError(method, "the vertex shader " + vs->code.entryPoint + " takes inputs but no input layout is set");
        } else {
            // CreateInputLayout made the same comparison with the shader whose signature it was
            // given. The shader bound now may be another one, so it is made again.
            std::string mismatch = MatchSignature(layout->Elements(), vs->code.inputs);
            if (!mismatch.empty())
                DrawError(method, "the input layout does not suit the vertex shader " + vs->code.entryPoint + ": " + mismatch);
        }
    }

    // Vertices the per-vertex slots can give; every slot the layout reads must be bound.
    UINT available = UINT(-1);
    // The count above starts at the largest UINT, which means no limit is known, and each
    // per-vertex slot can only lower it.
    bool slotMissing = false;
    if (layout) {
        // Several elements may read one slot; the list makes sure a missing buffer is reported
        // once per slot and not once per element.
        std::vector<UINT> reported;
        for (const LayoutElement& element : layout->Elements()) {
            // Per-instance elements advance with the instance and not with the vertex, so they set
            // no limit on the vertex count.
            if (element.classification != D3D11_INPUT_PER_VERTEX_DATA) continue;
            UINT slot = element.inputSlot;
            // The slot needs no range check, as CreateInputLayout refuses elements with a slot
            // outside this array.
            ResourceData* buffer = ResourceDataOf(state_.vertexBuffers[slot]);
            if (!buffer) {
                if (std::find(reported.begin(), reported.end(), slot) == reported.end())
                    DrawError(method, "vertex buffer slot " + std::to_string(slot) + " is read by the input layout but not bound");
                reported.push_back(slot);
                slotMissing = true;
                continue;
            }
            UINT stride = state_.vertexStrides[slot];
            if (stride == 0) continue;  // every vertex reads the same element
            if (element.offset + InfoOf(element.format).bytes > stride)
                DrawError(method, "element " + element.semanticName + std::to_string(element.semanticIndex)
                                      + " does not fit in the stride " + std::to_string(stride) + " of slot " + std::to_string(slot));
            // The shortest buffer decides: slots holding 24 and 20 vertices allow a draw of 20.
            available = std::min(available, VerticesIn(buffer, stride, state_.vertexOffsets[slot]));
        }
    }

    // With a slot missing, the limit from the other slots says too little, so the range checks
    // below are switched off.
    if (slotMissing) available = UINT(-1);  // already reported
    if (!indexed) {
        // Starting at vertex 4 with a count of 3 needs 7 vertices, so buffers holding 6 are too
        // short. The sum is made in 64 bits so that large arguments cannot wrap below the limit.
        if (available != UINT(-1) && UINT64(start) + count > available)
            DrawError(method, "vertices " + std::to_string(start) + " to " + std::to_string(UINT64(start) + count)
                                  + " lie beyond the " + std::to_string(available) + " the vertex buffers hold");
        return;
    }
    ResourceData* indices = ResourceDataOf(state_.indexBuffer);
    if (!indices) {
        DrawError(method, "no index buffer is bound");
        return;
    }
    UINT indexBytes = state_.indexFormat == DXGI_FORMAT_R16_UINT ? 2 : 4;
    UINT size = indices->subresources[0].width;
    // The first byte after the last index, counted from the start of the buffer: offset 12 and 36
    // indices of 2 bytes end at 84. Passing this check also keeps the loop below inside the buffer
    // and its 32-bit start + count from wrapping.
    UINT64 end = state_.indexOffset + (UINT64(start) + count) * indexBytes;
    if (end > size) {
        DrawError(method, "indices " + std::to_string(start) + " to " + std::to_string(UINT64(start) + count)
                              + " read past the end of the index buffer");
        return;
    }
    // Nothing to compare with if no limit is known. The contents of a mapped index buffer may
    // still be changing, and CheckMappedInputs reports that case.
    if (available == UINT(-1) || indices->AnyMapped()) return;
    const unsigned char* base = indices->subresources[0].bytes.data() + state_.indexOffset;
    for (UINT i = start; i < start + count; ++i) {
        std::uint32_t index = 0;
        if (indexBytes == 2) {
            std::uint16_t small;
            // Copied out byte by byte because the bound offset need not be aligned for the index
            // type.
            std::memcpy(&small, base + static_cast<std::size_t>(i) * 2, 2);
            index = small;
        } else {
            std::memcpy(&index, base + static_cast<std::size_t>(i) * 4, 4);
        }
        // Added as a signed 64-bit value so that a negative base works: index 2 with base -3 gives
        // -1 and is caught, where unsigned 32-bit arithmetic would wrap.
        long long vertex = static_cast<long long>(index) + baseVertex;
        if (vertex < 0 || vertex >= static_cast<long long>(available)) {
            DrawError(method, "index " + std::to_string(i) + " (" + std::to_string(index) + " + base "
                                  + std::to_string(baseVertex) + ") reads beyond the " + std::to_string(available)
                                  + " vertices the vertex buffers hold");
            // The first bad index is enough; going on could give one message for every index of
            // the draw.
            return;
        }
    }
}

// Stores the call together with the bindings in force, so later state changes do not alter what
// was recorded. Which arguments are used depends on the kind; groups is read only for a dispatch
// and may be null otherwise.
void Context::Record(D3D11Test::CallKind kind, UINT count, UINT start, INT baseVertex, const UINT groups[3])
{
    D3D11Test::DrawCall call;
    call.kind = kind;
    if (kind == D3D11Test::CallKind::Draw) {
        call.vertexCount = count;
        call.startVertex = start;
    } else if (kind == D3D11Test::CallKind::DrawIndexed) {
        call.indexCount = count;
        call.startIndex = start;
        call.baseVertex = baseVertex;
    } else {
        for (int i = 0; i < 3; ++i) call.groups[i] = groups[i];
    }
    call.state = state_;
    // The values of the last applied effect pass count only while each stage that pass sets still
    // has its shader bound. If the caller has replaced one of them since, the call is recorded
    // without effect values.
    bool inForce = appliedPass_ != nullptr;
    for (int s = 0; inForce && s < D3D11Test::kStageCount; ++s)
        if (appliedPass_->setsStage[s] && state_.stages[s].shader != appliedPass_->shaders[s]) inForce = false;
    if (inForce) call.effect = appliedPass_->values;
    // Taken before the push, so it is the index of this call's own entry in the command list and
    // ties the two lists together.
    call.command = commands_.size();
    const char* name = kind == D3D11Test::CallKind::Draw ? "Draw" : kind == D3D11Test::CallKind::DrawIndexed ? "DrawIndexed" : "Dispatch";
    commands_.push_back({name, nullptr, nullptr});
    drawCalls_.push_back(std::move(call));
}

void Context::Draw(UINT vertexCount, UINT startVertex)
{
    const char* method = "ID3D11DeviceContext::Draw";
    if (!CheckAlive("Draw")) return;
    CheckDraw(method, false, vertexCount, startVertex, 0);
    CheckMappedInputs(method, false);
    Record(D3D11Test::CallKind::Draw, vertexCount, startVertex, 0, nullptr);
}

void Context::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex)
{
    const char* method = "ID3D11DeviceContext::DrawIndexed";
    if (!CheckAlive("DrawIndexed")) return;
    CheckDraw(method, true, indexCount, startIndex, baseVertex);
    CheckMappedInputs(method, false);
    Record(D3D11Test::CallKind::DrawIndexed, indexCount, startIndex, baseVertex, nullptr);
}

void Context::Dispatch(UINT x, UINT y, UINT z)
{
    const char* method = "ID3D11DeviceContext::Dispatch";
    if (!CheckAlive("Dispatch")) return;
    if (!state_.StageOf(Stage::Compute).shader) DrawError(method, "no compute shader is bound");
    // 65535 is the D3D11 limit on thread groups in each dimension.
    if (x > 65535 || y > 65535 || z > 65535) DrawError(method, "a thread-group count exceeds 65535");
    CheckMappedInputs(method, true);
    const UINT groups[3] = {x, y, z};
    Record(D3D11Test::CallKind::Dispatch, 0, 0, 0, groups);
}

} // namespace D3D11Headless
