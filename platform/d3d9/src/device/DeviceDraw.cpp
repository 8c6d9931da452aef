// Scenes, clears and draws: each draw is checked as a debug run time checks
// it and recorded with the state and effect values in force. Nothing is
// rasterised; a clear really fills the render target and depth surfaces.
#include "Device.h"

#include "Formats.h"
#include "Resources.h"

#include <HalvaneFX/ShaderCode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace D3D9Headless {

namespace {

// Lists use fresh vertices for each primitive, while strips and fans share them: 4 triangles need
// 12 vertices as a list but 6 as a strip or fan. An unknown type gives 0, which does no harm
// because CheckDraw refuses such a type before it uses the count. For indexed draws the same
// number counts indices.
UINT VerticesOf(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    }
    return 0;
}

// The declaration usage a shader input semantic stands for; -1 when none.
int UsageOf(const std::string& semantic)
{
    // Names are compared exactly, case included, and without a trailing index; CheckDraw compares
    // the semantic index separately.
    static const struct {
        const char* name;
        int usage;
    } usages[] = {{"POSITION", D3DDECLUSAGE_POSITION}, {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
                  {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES}, {"NORMAL", D3DDECLUSAGE_NORMAL},
                  {"PSIZE", D3DDECLUSAGE_PSIZE}, {"TEXCOORD", D3DDECLUSAGE_TEXCOORD}, {"TANGENT", D3DDECLUSAGE_TANGENT},
                  {"BINORMAL", D3DDECLUSAGE_BINORMAL}, {"TESSFACTOR", D3DDECLUSAGE_TESSFACTOR},
                  {"POSITIONT", D3DDECLUSAGE_POSITIONT}, {"COLOR", D3DDECLUSAGE_COLOR}, {"FOG", D3DDECLUSAGE_FOG},
                  {"DEPTH", D3DDECLUSAGE_DEPTH}, {"SAMPLE", D3DDECLUSAGE_SAMPLE}};
    for (const auto& entry : usages)
        if (semantic == entry.name) return entry.usage;
    // Usage in a vertex element is an unsigned byte, so -1 equals none of them and an unknown
    // semantic ends up reported as missing from the declaration.
    return -1;
}

// The cast goes from the Direct3D interface across to PoolResource, so T must be polymorphic. A
// null pointer, such as an empty texture slot, or an object that is no PoolResource counts as not
// locked.
template <class T>
bool Locked(T* object)
{
    auto* resource = dynamic_cast<PoolResource*>(object);
    return resource && resource->IsLocked();
}

} // namespace

HRESULT Device::BeginScene()
{
    if (D3DCommon::InjectFailure("IDirect3DDevice9::BeginScene")) return D3DERR_INVALIDCALL;
    return DoBeginScene("IDirect3DDevice9::BeginScene");
}

// The public BeginScene adds the failure injection and passes its own name. This half holds the
// rule itself, so another entry point can share it and still have errors reported under its own
// name. inScene_ is what CheckDraw tests before a draw.
HRESULT Device::DoBeginScene(const char* method)
{
    if (inScene_) return Invalid(method, "a scene is already begun (scenes do not nest)");
    inScene_ = true;
    Log("BeginScene", state_.renderTargets[0]);
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    if (D3DCommon::InjectFailure("IDirect3DDevice9::EndScene")) return D3DERR_INVALIDCALL;
    return DoEndScene("IDirect3DDevice9::EndScene");
}

// Like DoBeginScene, it refuses the call without touching inScene_ when the pairing is wrong, so
// an unmatched end leaves the device ready for a proper begin.
HRESULT Device::DoEndScene(const char* method)
{
    if (!inScene_) return Invalid(method, "no scene was begun");
    inScene_ = false;
    Log("EndScene", state_.renderTargets[0]);
    return D3D_OK;
}

// Arguments are checked before the lost state, so a bad clear is refused even on a lost device;
// the draw methods do it the other way round. The colour goes to the bound render targets, the
// depth and stencil to the bound depth surface, in both cases clipped to the viewport.
HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    const char* method = "IDirect3DDevice9::Clear";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    // Either there are no rectangles and no pointer, or there are both; a mixed pair is refused
    // before rects is read.
    if ((count == 0) != (rects == nullptr)) return Invalid(method, "Count and pRects must agree");
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return Invalid(method, "Flags must name the target, the depth or the stencil");
    auto* depth = dynamic_cast<Surface*>(state_.depthStencil);
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth)
        return Invalid(method, "depth or stencil is cleared without a depth-stencil surface");
    // The test is negated so that a NaN, for which both comparisons are false, is refused too.
    if (!(z >= 0.0f && z <= 1.0f)) return Invalid(method, "Z must lie in 0 to 1");
    // A lost device reports success, as for draws, and the call is merely counted in dropped_: no
    // surface changes and nothing is logged.
    if (lost_) {
        ++dropped_;
        return D3D_OK;
    }
    // Writes one ready-made texel over the cleared areas of a surface. It knows nothing of
    // formats: the caller must have encoded the texel for this surface, with at least texelBytes
    // bytes.
    auto fill = [&](Surface* surface, const unsigned char* texel) {
        LevelData& data = surface->Data();
        std::vector<RECT> areas;
        const LONG left = static_cast<LONG>(state_.viewport.X), top = static_cast<LONG>(state_.viewport.Y);
        const RECT viewport{left, top, left + static_cast<LONG>(state_.viewport.Width),
                            top + static_cast<LONG>(state_.viewport.Height)};
        // Without rectangles the viewport is cleared, not the whole surface.
        if (count == 0) areas.push_back(viewport);
        // Each rectangle is cut to the viewport. With a viewport of 100 x 100 at (20, 20), the
        // rectangle (-10, 0, 50, 50) becomes (20, 20, 50, 50). One that misses the viewport ends
        // with left not below right, or top not below bottom, and the loops below then write
        // nothing.
        for (DWORD i = 0; i < count; ++i)
            areas.push_back({std::max(rects[i].left, viewport.left), std::max(rects[i].top, viewport.top),
                             std::min(rects[i].right, viewport.right), std::min(rects[i].bottom, viewport.bottom)});
        // The second clip, to the surface's own size, is needed because DoSetViewport compares the
        // viewport with render target 0 alone; another target or the depth surface may be smaller,
        // and the copy would run past its rows.
        for (const RECT& area : areas)
            for (LONG y = std::max(area.top, 0L); y < std::min(area.bottom, static_cast<LONG>(data.height)); ++y)
                for (LONG x = std::max(area.left, 0L); x < std::min(area.right, static_cast<LONG>(data.width)); ++x)
                    std::memcpy(data.Row(static_cast<UINT>(y)) + static_cast<std::size_t>(x) * data.texelBytes, texel,
                                data.texelBytes);
    };
    unsigned char texel[16];
    if (flags & D3DCLEAR_TARGET) {
        for (IDirect3DSurface9* bound : state_.renderTargets) {
            auto* target = dynamic_cast<Surface*>(bound);
            if (!target) continue;
            // The texel is encoded anew for each target, since bound targets may differ in format.
            // A format that ClearTexel cannot encode costs a warning, not the call: the other
            // targets are still filled and Clear succeeds.
            if (ClearTexel(target->Format(), color, texel)) fill(target, texel);
            else ReportWarning(std::string(method) + ": " + FormatName(target->Format()) + " targets are not filled by this layer");
        }
    }
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
        if (DepthTexel(depth->Format(), z, stencil, texel)) fill(depth, texel);
    }
    Log("Clear", state_.renderTargets[0]);
    return D3D_OK;
}

// Stops at the first broken rule, reports it and returns false without changing the device. For an
// indexed draw, vertexCount is the number of indices, and the minVertex and maxVertex passed in
// are replaced by the range found in the index buffer. maxVertex then bounds the reads from the
// vertex streams.
bool Device::CheckDraw(const char* method, D3DPRIMITIVETYPE type, UINT primitiveCount, UINT vertexCount,
                       UINT minVertex, UINT maxVertex, bool indexed, UINT startIndex, INT baseVertex, UINT minIndex,
                       UINT numVertices)
{
    auto fail = [&](const std::string& what) {
        ReportError(std::string(method) + ": " + what);
        return false;
    };
    // Type and count come first because the values derived from them mean nothing otherwise: with
    // 0 vertices, DrawPrimitive's last vertex is startVertex - 1, which wraps round when
    // startVertex is 0.
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return fail("PrimitiveType is invalid");
    if (primitiveCount == 0) return fail("PrimitiveCount is 0");
    if (!inScene_) return fail("drawing outside BeginScene and EndScene");
    auto* declaration = dynamic_cast<VertexDeclaration*>(state_.declaration);
    if (!declaration) return fail("no vertex declaration is set");
    if (indexed) {
        auto* indices = dynamic_cast<IndexBuffer*>(state_.indices);
        if (!indices) return fail("no index buffer is set");
        if (indices->IsLocked()) return fail(indices->Describe() + " is locked while drawn");
        const UINT indexBytes = indices->Format() == D3DFMT_INDEX32 ? 4 : 2;
        const UINT available = indices->Size() / indexBytes;
        // Subtracting instead of adding keeps a huge startIndex from wrapping past the limit, and
        // the first test keeps the subtraction itself from going below zero. With 12 indices
        // available and a start of 10, a count of 2 passes and 3 fails.
        if (startIndex > available || vertexCount > available - startIndex)
            return fail("indices " + std::to_string(startIndex) + " to " + std::to_string(startIndex + vertexCount)
                        + " exceed the index buffer's " + std::to_string(available));
        const unsigned char* bytes = indices->Bytes().data() + static_cast<std::size_t>(startIndex) * indexBytes;
        // The range starts inverted so that the first index sets both ends.
        minVertex = UINT(-1);
        maxVertex = 0;
        for (UINT i = 0; i < vertexCount; ++i) {
            UINT index;
            if (indexBytes == 4) {
                std::memcpy(&index, bytes + i * 4, 4);
            } else {
                std::uint16_t small;
                std::memcpy(&small, bytes + i * 2, 2);
                index = small;
            }
            // The declared range applies to the index as stored, before the base is added: a
            // minimum of 4 with 4 vertices admits 4 to 7.
            if (index < minIndex || index >= minIndex + numVertices)
                return fail("index " + std::to_string(index) + " at " + std::to_string(startIndex + i)
                            + " lies outside MinVertexIndex " + std::to_string(minIndex) + " and NumVertices "
                            + std::to_string(numVertices));
            // The sum is made in 64 bits because the base may be negative. Index 2 with base -3
            // gives -1 and is refused, whereas unsigned arithmetic would turn it into a huge
            // vertex number.
            const long long vertex = static_cast<long long>(index) + baseVertex;
            if (vertex < 0) return fail("index plus BaseVertexIndex is negative");
            minVertex = std::min(minVertex, static_cast<UINT>(vertex));
            maxVertex = std::max(maxVertex, static_cast<UINT>(vertex));
        }
    }
    for (const D3DVERTEXELEMENT9& element : declaration->Elements()) {
        const D3D9Test::StreamSource& stream = state_.streams[element.Stream];
        auto* buffer = dynamic_cast<VertexBuffer*>(stream.buffer);
        const std::string which = "stream " + std::to_string(element.Stream);
        if (!buffer) return fail(which + " has no vertex buffer");
        if (buffer->IsLocked()) return fail(buffer->Describe() + " on " + which + " is locked while drawn");
        if (stream.stride == 0) return fail(which + " has a stride of 0");
        // The end of the element's read for the highest vertex; lower vertices end earlier, so one
        // test covers the draw. With stride 24, highest vertex 3 and a 12-byte element at offset
        // 12 the end is 72 + 12 + 12 = 96, which just fits a 96-byte buffer.
        const unsigned long long end = stream.offset + static_cast<unsigned long long>(maxVertex) * stream.stride
                                       + element.Offset + DeclTypeBytes(element.Type);
        if (end > buffer->Size())
            return fail("vertex " + std::to_string(maxVertex) + " of " + which + " reads to byte " + std::to_string(end)
                        + " of a buffer of " + std::to_string(buffer->Size()));
    }
    // With a vertex shader bound, its inputs must all be found in the declaration by usage and
    // usage index. Elements that the shader does not read are allowed, though their streams have
    // been checked above.
    if (auto* shader = dynamic_cast<VertexShader*>(state_.vertexShader)) {
        for (const HalvaneFX::SignatureElement& input : shader->Code().inputs) {
            const int usage = UsageOf(input.semanticName);
            bool found = false;
            for (const D3DVERTEXELEMENT9& element : declaration->Elements())
                found = found || (element.Usage == usage && element.UsageIndex == input.semanticIndex);
            if (!found)
                return fail("the vertex shader's input " + input.semanticName + std::to_string(input.semanticIndex)
                            + " is not in the vertex declaration");
        }
    } else {
        bool position = false;
        for (const D3DVERTEXELEMENT9& element : declaration->Elements())
            position = position || element.Usage == D3DDECLUSAGE_POSITION || element.Usage == D3DDECLUSAGE_POSITIONT;
        if (!position) return fail("fixed-function drawing needs a position in the vertex declaration");
    }
    // Bound textures are checked whether or not a shader samples them, so a locked leftover in an
    // unused slot also stops the draw.
    for (IDirect3DBaseTexture9* texture : state_.textures)
        if (Locked(texture)) return fail(Describe(texture) + " is locked while bound");
    return true;
}

// Call this after CheckDraw has passed. It completes the record with a copy of the whole state, so
// later state changes do not alter what the draw reports.
void Device::RecordDraw(D3D9Test::DrawCall call, const char* name)
{
    call.state = state_;
    // The effect's values are attached while both bound shaders are still the ones remembered with
    // it. If either has been replaced since, the values would describe shaders that this draw does
    // not use.
    if (activeEffect_ && state_.vertexShader == activeVertexShader_ && state_.pixelShader == activePixelShader_)
        call.effect = activeValues_;
    // Taken before Log is called, so it is the number of commands recorded ahead of this draw.
    call.command = commands_.size();
    Log(name, state_.renderTargets[0]);
    draws_.push_back(std::move(call));
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const char* method = "IDirect3DDevice9::DrawPrimitive";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (lost_) {
        ++dropped_;
        return D3D_OK;
    }
    const UINT vertices = VerticesOf(type, primitiveCount);
    // The last vertex is inclusive: two listed triangles from vertex 4 use 6 vertices, 4 to 9. The
    // trailing zeros are index arguments, which CheckDraw leaves unread when indexed is false.
    if (!CheckDraw(method, type, primitiveCount, vertices, startVertex, startVertex + vertices - 1, false, 0, 0, 0, 0))
        return D3DERR_INVALIDCALL;
    D3D9Test::DrawCall call;
    call.kind = D3D9Test::CallKind::DrawPrimitive;
    call.type = type;
    call.startVertex = startVertex;
    call.primitiveCount = primitiveCount;
    RecordDraw(std::move(call), "DrawPrimitive");
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                     UINT startIndex, UINT primitiveCount)
{
    const char* method = "IDirect3DDevice9::DrawIndexedPrimitive";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    // The lost test precedes the argument checks, so on a lost device even an invalid draw
    // succeeds and is just counted.
    if (lost_) {
        ++dropped_;
        return D3D_OK;
    }
    // Refused here with a clear message; in CheckDraw an empty range would instead blame the first
    // index for lying outside it.
    if (numVertices == 0) return Invalid(method, "NumVertices is 0");
    if (!CheckDraw(method, type, primitiveCount, VerticesOf(type, primitiveCount), 0, 0, true, startIndex,
                   baseVertexIndex, minVertexIndex, numVertices))
        return D3DERR_INVALIDCALL;
    D3D9Test::DrawCall call;
    call.kind = D3D9Test::CallKind::DrawIndexedPrimitive;
    call.type = type;
    call.baseVertexIndex = baseVertexIndex;
    call.minVertexIndex = minVertexIndex;
    call.numVertices = numVertices;
    call.startIndex = startIndex;
    call.primitiveCount = primitiveCount;
    RecordDraw(std::move(call), "DrawIndexedPrimitive");
    return D3D_OK;
}

} // namespace D3D9Headless
