/*
 * Builds a lattice of vertical sheets as vertex and index arrays, uploads it, and draws it with
 * additive blending through the god rays effect. CreateBuffers compiles the effect on its first
 * call and then makes the buffers, so it must succeed before DrawRays. ReleaseBuffers drops the
 * geometry but keeps the effect and its handles, which lets the lattice be rebuilt without another
 * compile. The vertex and index functions share one numbering of the points and must change
 * together.
 */
#include "GodRaysDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "d3d9/base/EffectParametersDirectX9.h"

#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "godrays/GodRaysConstants.h"
#include "base/ShaderFileNames.h"

#include <cstring>

namespace Marova {

namespace {

// Handle i is looked up from name i, so the order must stay that of the Parameter enum, with the
// two textures after the shared list.
const char* const kNames[GodRaysDirectX9::kParameterCount] = {
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) Name,
#include "godrays/GodRaysParameterList.inc"
    "displacementMap", "slopeFoamMap"};

// Copies the whole array to the start of the buffer, which must have been created with at least
// that many bytes. Returns false for a null buffer or a failed lock.
template <class Buffer, class T>
bool Fill(Buffer* buffer, const std::vector<T>& data)
{
    void* locked = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &locked, 0))) return false;
    std::memcpy(locked, data.data(), data.size() * sizeof(T));
    buffer->Unlock();
    return true;
}

} // namespace

// Points lie one unit apart and centred on the origin: for n = 4 the coordinates run from -1.5 to
// 1.5. Both layers have y = 0; only w tells them apart, 0 at the surface and depth below. The
// point at (a, b) has index a * n + b, plus n * n in the deep layer. For n = 3, deep point (2, 0)
// is number 9 + 6 + 0 = 15, at x = 1 and z = -1.
std::vector<float> GodRayLatticeVertices(int n, float depth)
{
    std::vector<float> vertices;
    vertices.reserve(static_cast<std::size_t>(2 * n * n) * 4);
    const float first = -(static_cast<float>(n) - 1.0f) / 2.0f;
    for (float w : {0.0f, depth})
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                vertices.push_back(first + static_cast<float>(a));
                vertices.push_back(0.0f);
                vertices.push_back(first + static_cast<float>(b));
                vertices.push_back(w);
            }
    return vertices;
}

std::vector<std::uint32_t> GodRayLatticeIndices(int n)
{
    // S numbers a surface point and D the deep point directly beneath it, n * n further on.
    const auto S = [n](int r, int c) { return static_cast<std::uint32_t>(r * n + c); };
    const auto D = [n](int r, int c) { return static_cast<std::uint32_t>(n * n + r * n + c); };
    std::vector<std::uint32_t> indices;
    // Each set of curtains has n * (n - 1) quads and the surface has (n - 1) * (n - 1), at six
    // indices a quad. For n = 3 that is 72 + 24 = 96 indices, or 32 triangles.
    indices.reserve(static_cast<std::size_t>(12 * n * (n - 1) + 6 * (n - 1) * (n - 1)));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c + 1 < n; ++c)
            indices.insert(indices.end(), {S(r, c), D(r, c), S(r, c + 1), D(r, c), D(r, c + 1), S(r, c + 1)});
    for (int c = 0; c < n; ++c)
        for (int r = 0; r + 1 < n; ++r)
            indices.insert(indices.end(), {S(r, c), S(r + 1, c), D(r + 1, c), S(r, c), D(r + 1, c), D(r, c)});
    // Only the surface layer gets horizontal cells; the deep ends of the curtains stay open.
    for (int c = 0; c + 1 < n; ++c)
        for (int r = 0; r + 1 < n; ++r)
            indices.insert(indices.end(),
                           {S(r, c), S(r, c + 1), S(r + 1, c), S(r, c + 1), S(r + 1, c + 1), S(r + 1, c)});
    return indices;
}

GodRaysDirectX9::GodRaysDirectX9(Environment* environment) : GodRays(environment) {}

GodRaysDirectX9::~GodRaysDirectX9()
{
    ReleaseDX9(effect_);
    ReleaseBuffers();
}

std::uint64_t GodRaysDirectX9::GetShader(Stream*, Camera*) { return reinterpret_cast<std::uint64_t>(effect_); }

bool GodRaysDirectX9::CreateBuffers(const GodRaysParameters& parameters)
{
    if (!effect_) {
        effect_ = CreateEffectDX9(environment_, GetGodRaysShaderFileName(environment_, false), false,
                                  D3DXSHADER_PREFER_FLOW_CONTROL, "Failed to compile DX9 god rays shader:");
        if (!effect_) return false;
        for (int i = 0; i < kParameterCount; ++i) handles_[i] = LookUpDX9(effect_, kNames[i]);
    }
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    const int n = parameters.meshDimension;
    // A lattice with fewer than two points a side has no quads, so there would be nothing to draw.
    if (!device || n < 2) return false;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    device->CreateVertexDeclaration(elements, &declaration_);
    const std::vector<float> vertices = GodRayLatticeVertices(n, parameters.effectDepth);
    const std::vector<std::uint32_t> indices = GodRayLatticeIndices(n);
    // Kept for DrawRays, which passes them to the draw call and so must see the counts of the
    // buffers now in place.
    vertexCount_ = 2 * n * n;
    indexCount_ = static_cast<int>(indices.size());
    const D3DPOOL pool = BufferPoolDX9(environment_);
    if (FAILED(device->CreateVertexBuffer(static_cast<UINT>(vertices.size() * sizeof(float)), 0, 0, pool, &vertices_,
                                          nullptr)))
        vertices_ = nullptr;
    Fill(vertices_, vertices);
    if (FAILED(device->CreateIndexBuffer(static_cast<UINT>(indices.size() * sizeof(std::uint32_t)), D3DUSAGE_WRITEONLY,
                                         D3DFMT_INDEX32, pool, &indices_, nullptr))) {
        indices_ = nullptr;
        return false;
    }
    return Fill(indices_, indices);
}

void GodRaysDirectX9::ReleaseBuffers()
{
    ReleaseDX9(indices_);
    ReleaseDX9(vertices_);
    ReleaseDX9(declaration_);
}

bool GodRaysDirectX9::DrawRays(const GodRaysParameters& parameters, Stream*, Camera* camera)
{
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    if (!effect_ || !device || !camera) return false;
    UINT passes = 0;
    if (FAILED(effect_->Begin(&passes, 0))) {
        LogMessage("Failed to begin DX9 god rays effect");
        return false;
    }
    if (FAILED(effect_->BeginPass(0))) {
        LogMessage("Failed to begin DX9 god rays pass");
        // Begin succeeded, so it needs its End even though no pass was opened.
        effect_->End();
        return false;
    }
    ParameterBatchDX9 batch(effect_);
    const ParameterWriterDX9 write{batch, handles_};
    const GodRaysConstants c = ComputeGodRaysConstants(parameters, *camera, *environment_);
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) write.Kind(k##Id, c.Field);
#include "godrays/GodRaysParameterList.inc"
    batch.Texture(handles_[kDisplacementMap], static_cast<IDirect3DBaseTexture9*>(displacementTexture_));
    batch.Texture(handles_[kSlopeFoamMap], static_cast<IDirect3DBaseTexture9*>(slopeFoamTexture_));
    // The pass is already open, so the values set above reach the device only through this call.
    effect_->CommitChanges();

    // A failed HRESULT has its top bit set, and OR keeps that bit: 0 | 0x80004005 still tests as
    // failed. One check at the end thus covers all seven states.
    HRESULT states = device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The sheets are single layers that must show from either side.
    states |= device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    states |= device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    states |= device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    states |= device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    states |= device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // Each shaft adds its colour times alpha to what is there. Sums do not depend on order, so
    // overlapping sheets need no sorting.
    states |= device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetIndices(indices_);
    device->SetVertexDeclaration(declaration_);
    device->SetStreamSource(0, vertices_, 0, 16);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertexCount_), 0,
                                 static_cast<UINT>(indexCount_ / 3));
    effect_->EndPass();
    effect_->End();
    // The device holds references to bound buffers. Unbinding them lets ReleaseBuffers really free
    // them.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return SUCCEEDED(states);
}

void GodRaysDirectX9::D3D9DeviceLost()
{
    // A Direct3D 9Ex device keeps its resources through a reset, so the effect needs no handling
    // there.
    if (IsDirectX9Ex(environment_) || !effect_) return;
    if (FAILED(effect_->OnLostDevice())) LogMessage("Failed to handle lost device in god rays shader.");
}

void GodRaysDirectX9::D3D9DeviceReset()
{
    if (IsDirectX9Ex(environment_) || !effect_) return;
    if (FAILED(effect_->OnResetDevice())) LogMessage("Failed to handle reset device in god rays shader.");
}

} // namespace Marova
