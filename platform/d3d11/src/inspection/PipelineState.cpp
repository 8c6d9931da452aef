/*
 * Compares two captured pipeline states binding by binding and writes a line of text for what
 * differs, so two states are equal when the list is empty. Differences walks the slots from the
 * input assembler to the compute views and leaves the test and the wording to two Compare
 * overloads, one for numbers and one for pointers. CaptureState supplies the states from a
 * context.
 */
#include <HalvaneD3D11Test/PipelineState.h>

#include "device/Context.h"

#include <cstdio>

namespace D3D11Test {

namespace {

std::string Pointer(const void* p)
{
    // Room for a 64-bit address in hexadecimal with its prefix; snprintf cuts longer text instead
    // of writing past the array.
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// For types that std::to_string accepts. Since the test is !(a == b), a NaN counts as a difference
// even against itself.
template <class T>
void Compare(std::vector<std::string>& out, const std::string& what, const T& a, const T& b)
{
    if (!(a == b)) out.push_back(what + ": " + std::to_string(a) + " / " + std::to_string(b));
}

// Both templates fit a pointer argument, and overload resolution prefers this more specialised
// one. std::to_string takes no pointers, so the calls for buffers and views depend on it. Identity
// is what counts: two objects made from the same description are different.
template <class T>
void Compare(std::vector<std::string>& out, const std::string& what, T* a, T* b)
{
    if (a != b) out.push_back(what + ": " + Pointer(a) + " / " + Pointer(b));
}

// Floats are compared exactly, without a tolerance, so the smallest change to a viewport is a
// difference.
bool SameViewport(const D3D11_VIEWPORT& a, const D3D11_VIEWPORT& b)
{
    return a.TopLeftX == b.TopLeftX && a.TopLeftY == b.TopLeftY && a.Width == b.Width && a.Height == b.Height
           && a.MinDepth == b.MinDepth && a.MaxDepth == b.MaxDepth;
}

bool SameRect(const D3D11_RECT& a, const D3D11_RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

const char* StageName(Stage stage)
{
    // The order must follow the enumerators of Stage, whose value is the index: Stage::Pixel is 4
    // and gives "PS".
    static const char* const names[kStageCount] = {"VS", "HS", "DS", "GS", "PS", "CS"};
    return names[static_cast<int>(stage)];
}

std::vector<std::string> Differences(const PipelineState& a, const PipelineState& b)
{
    std::vector<std::string> out;
    Compare(out, "input layout", a.inputLayout, b.inputLayout);
    for (UINT i = 0; i < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++i) {
        std::string slot = "vertex buffer " + std::to_string(i);
        Compare(out, slot, a.vertexBuffers[i], b.vertexBuffers[i]);
        Compare(out, slot + " stride", a.vertexStrides[i], b.vertexStrides[i]);
        Compare(out, slot + " offset", a.vertexOffsets[i], b.vertexOffsets[i]);
    }
    Compare(out, "index buffer", a.indexBuffer, b.indexBuffer);
    Compare(out, "index format", static_cast<int>(a.indexFormat), static_cast<int>(b.indexFormat));
    Compare(out, "index offset", a.indexOffset, b.indexOffset);
    Compare(out, "topology", static_cast<int>(a.topology), static_cast<int>(b.topology));
    Compare(out, "rasterizer state", a.rasterizerState, b.rasterizerState);
    // The sizes are compared first because std::equal walks b for as many elements as a has and
    // would run past a shorter b. Three viewports against none give "viewports: 3 / 0 (or their
    // values differ)".
    if (a.viewports.size() != b.viewports.size()
        || !std::equal(a.viewports.begin(), a.viewports.end(), b.viewports.begin(), SameViewport))
        out.push_back("viewports: " + std::to_string(a.viewports.size()) + " / " + std::to_string(b.viewports.size())
                      + " (or their values differ)");
    if (a.scissorRects.size() != b.scissorRects.size()
        || !std::equal(a.scissorRects.begin(), a.scissorRects.end(), b.scissorRects.begin(), SameRect))
        out.push_back("scissor rectangles: " + std::to_string(a.scissorRects.size()) + " / "
                      + std::to_string(b.scissorRects.size()) + " (or their values differ)");
    for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        Compare(out, "render target " + std::to_string(i), a.renderTargets[i], b.renderTargets[i]);
    Compare(out, "depth-stencil view", a.depthStencilView, b.depthStencilView);
    for (UINT i = 0; i < D3D11_PS_CS_UAV_REGISTER_COUNT; ++i)
        Compare(out, "OM unordered-access view " + std::to_string(i), a.outputUnorderedAccessViews[i], b.outputUnorderedAccessViews[i]);
    Compare(out, "depth-stencil state", a.depthStencilState, b.depthStencilState);
    Compare(out, "stencil reference", a.stencilRef, b.stencilRef);
    Compare(out, "blend state", a.blendState, b.blendState);
    // std::to_string prints six decimals, so two factors that differ by less can show the same
    // text on both sides of the line.
    for (int i = 0; i < 4; ++i) Compare(out, "blend factor " + std::to_string(i), a.blendFactor[i], b.blendFactor[i]);
    Compare(out, "sample mask", a.sampleMask, b.sampleMask);
    for (UINT i = 0; i < D3D11_SO_BUFFER_SLOT_COUNT; ++i)
        Compare(out, "stream-output target " + std::to_string(i), a.streamOutTargets[i], b.streamOutTargets[i]);
    // The loop index doubles as the Stage value and the index into stages, so s = 4 with slot 3
    // gives "PS shader resource 3".
    for (int s = 0; s < kStageCount; ++s) {
        std::string prefix = StageName(static_cast<Stage>(s));
        const StageState& x = a.stages[s];
        const StageState& y = b.stages[s];
        Compare(out, prefix + " shader", x.shader, y.shader);
        // The lists are compared whole, with length and order counting, and give one line however
        // many instances differ.
        if (x.classInstances != y.classInstances) out.push_back(prefix + " class instances differ");
        for (UINT i = 0; i < D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT; ++i)
            Compare(out, prefix + " constant buffer " + std::to_string(i), x.constantBuffers[i], y.constantBuffers[i]);
        for (UINT i = 0; i < D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT; ++i)
            Compare(out, prefix + " sampler " + std::to_string(i), x.samplers[i], y.samplers[i]);
        for (UINT i = 0; i < D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT; ++i)
            Compare(out, prefix + " shader resource " + std::to_string(i), x.shaderResources[i], y.shaderResources[i]);
    }
    for (UINT i = 0; i < D3D11_PS_CS_UAV_REGISTER_COUNT; ++i)
        Compare(out, "CS unordered-access view " + std::to_string(i), a.computeUnorderedAccessViews[i], b.computeUnorderedAccessViews[i]);
    return out;
}

PipelineState CaptureState(ID3D11DeviceContext* context)
{
    D3D11Headless::Context* impl = D3D11Headless::ContextImpl(context);
    // The result is a copy, so later calls on the context do not change it. An unresolved context
    // gives the default state, which looks the same as a context with nothing bound.
    return impl ? impl->State() : PipelineState();
}

} // namespace D3D11Test
