/*
 * Compares two snapshots of device state row by row and words each mismatch as a line of text.
 * CaptureState copies the state out of the headless device, and Differences walks two such copies
 * in a fixed order: render states, texture stages, samplers, transforms, viewport, then the bound
 * objects. An empty result is what the header's operator== takes as equality, so a row left out
 * here would also go unnoticed by that operator. The state tables decide which numbers are real
 * states and supply their names.
 */
#include <HalvaneD3D9Test/State.h>

#include "device/Device.h"
#include "device/StateTables.h"

#include <cstdio>
#include <set>

namespace D3D9Test {

namespace {

std::string Hex(DWORD value)
{
    char text[16];
    // The cast matches %lx. The text is always ten characters, so 1 becomes 0x00000001, and it
    // fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string Pointer(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// Compares identity and not contents: two buffers holding the same bytes still give a line.
template <class T>
void Compare(std::vector<std::string>& lines, const std::string& row, T* a, T* b)
{
    if (a != b) lines.push_back(row + ": " + Pointer(a) + " / " + Pointer(b));
}

} // namespace

// Packs the sparse sampler numbers into 21 consecutive slots. D3DDMAPSAMPLER is 256 and maps to
// 16, D3DVERTEXTEXTURESAMPLER3 is 260 and maps to 20; a number in the gap, such as 16, gives -1,
// which callers must not use as an index.
int SamplerIndex(DWORD sampler)
{
    if (sampler < 16) return static_cast<int>(sampler);
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3) return static_cast<int>(sampler - D3DDMAPSAMPLER) + 16;
    return -1;
}

D3DMATRIX DeviceState::Transform(UINT state) const
{
    auto found = transforms.find(state);
    if (found != transforms.end()) return found->second;
    // A transform missing from the map counts as the identity, so a snapshot without an entry
    // equals one that stores the identity explicitly.
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    return identity;
}

const char* RenderStateName(DWORD state)
{
    const D3D9Headless::RenderStateInfo* info = D3D9Headless::FindRenderState(state);
    return info ? info->name : "";
}

const std::vector<DWORD>& RenderStates()
{
    // Built once, on the first call, in the order of the state table. Being static, the list
    // outlives the call, so returning a reference to it is valid.
    static const std::vector<DWORD> states = [] {
        std::vector<DWORD> list;
        for (const D3D9Headless::RenderStateInfo& info : D3D9Headless::RenderStateTable()) list.push_back(info.state);
        return list;
    }();
    return states;
}

std::vector<std::string> Differences(const DeviceState& a, const DeviceState& b)
{
    std::vector<std::string> lines;
    // Only numbers in the state table are compared; other slots of the array are ignored. A
    // CULLMODE of 3 against 1 reads "render state 22 (CULLMODE): 0x00000003 / 0x00000001".
    for (DWORD state : RenderStates())
        if (a.renderStates[state] != b.renderStates[state])
            lines.push_back("render state " + std::to_string(state) + " (" + RenderStateName(state)
                            + "): " + Hex(a.renderStates[state]) + " / " + Hex(b.renderStates[state]));
    for (int stage = 0; stage < kTextureStageCount; ++stage)
        for (int type = 0; type < kTextureStageStateCount; ++type)
            if (D3D9Headless::IsTextureStageState(static_cast<DWORD>(type))
                && a.textureStageStates[stage][type] != b.textureStageStates[stage][type])
                lines.push_back("stage " + std::to_string(stage) + " texture-stage state " + std::to_string(type) + " ("
                                + D3D9Headless::TextureStageStateName(static_cast<DWORD>(type))
                                + "): " + Hex(a.textureStageStates[stage][type]) + " / "
                                + Hex(b.textureStageStates[stage][type]));
    for (int sampler = 0; sampler < kSamplerCount; ++sampler) {
        for (int type = 0; type < kSamplerStateCount; ++type)
            if (D3D9Headless::IsSamplerState(static_cast<DWORD>(type))
                && a.samplerStates[sampler][type] != b.samplerStates[sampler][type])
                lines.push_back("sampler " + std::to_string(sampler) + " state " + std::to_string(type) + " ("
                                + D3D9Headless::SamplerStateName(static_cast<DWORD>(type))
                                + "): " + Hex(a.samplerStates[sampler][type]) + " / " + Hex(b.samplerStates[sampler][type]));
        Compare(lines, "sampler " + std::to_string(sampler) + " texture", a.textures[sampler], b.textures[sampler]);
    }
    // Takes the union of both maps' keys, so a transform stored on one side only is still
    // compared, against the identity that Transform() supplies for the other.
    std::set<UINT> transforms;
    for (const auto& entry : a.transforms) transforms.insert(entry.first);
    for (const auto& entry : b.transforms) transforms.insert(entry.first);
    for (UINT state : transforms) {
        const D3DMATRIX ma = a.Transform(state), mb = b.Transform(state);
        // Walks the matrix as sixteen elements: i = 6 is row 1, column 2. The first mismatch ends
        // the loop, so a matrix gives one line however many elements differ.
        for (int i = 0; i < 16; ++i)
            if (ma.m[i / 4][i % 4] != mb.m[i / 4][i % 4]) {
                lines.push_back("transform " + std::to_string(state) + " differs");
                break;
            }
    }
    const D3DVIEWPORT9& va = a.viewport;
    const D3DVIEWPORT9& vb = b.viewport;
    if (va.X != vb.X || va.Y != vb.Y || va.Width != vb.Width || va.Height != vb.Height || va.MinZ != vb.MinZ
        || va.MaxZ != vb.MaxZ)
        lines.push_back("viewport (" + std::to_string(va.X) + ", " + std::to_string(va.Y) + ", " + std::to_string(va.Width)
                        + ", " + std::to_string(va.Height) + ") / (" + std::to_string(vb.X) + ", " + std::to_string(vb.Y)
                        + ", " + std::to_string(vb.Width) + ", " + std::to_string(vb.Height) + ")");
    Compare(lines, "vertex declaration", a.declaration, b.declaration);
    Compare(lines, "vertex shader", a.vertexShader, b.vertexShader);
    Compare(lines, "pixel shader", a.pixelShader, b.pixelShader);
    // A stream can give two lines, one for its buffer and one for its offset and stride.
    for (int stream = 0; stream < kStreamCount; ++stream) {
        const StreamSource& sa = a.streams[stream];
        const StreamSource& sb = b.streams[stream];
        Compare(lines, "stream " + std::to_string(stream), sa.buffer, sb.buffer);
        if (sa.offset != sb.offset || sa.stride != sb.stride)
            lines.push_back("stream " + std::to_string(stream) + " offset and stride: " + std::to_string(sa.offset) + ", "
                            + std::to_string(sa.stride) + " / " + std::to_string(sb.offset) + ", " + std::to_string(sb.stride));
    }
    Compare(lines, "indices", a.indices, b.indices);
    for (int target = 0; target < kRenderTargetCount; ++target)
        Compare(lines, "render target " + std::to_string(target), a.renderTargets[target], b.renderTargets[target]);
    Compare(lines, "depth-stencil surface", a.depthStencil, b.depthStencil);
    return lines;
}

// The result is a copy, so later calls on the device do not alter it. A null implementation gives
// a default DeviceState, whose zeros are not the state a real device starts with.
DeviceState CaptureState(IDirect3DDevice9* device)
{
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    return impl ? impl->State() : DeviceState();
}

} // namespace D3D9Test
