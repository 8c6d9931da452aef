/*
 * Uploads the eight corners of one decal's box and a fixed index list to Direct3D 9 buffers, then
 * draws them as twelve triangles. CreateBuffers computes the corners once, from the footprint
 * volume and its scale at that moment, and nothing here rewrites them later. Bind puts the buffers
 * on the device and Draw relies on them being there, so Bind comes first. The caller must already
 * have its effect pass open, because neither method sets a shader.
 */
#include "DecalDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"

#include "base/LogMessage.h"

#include <cstdint>
#include <cstring>

namespace Marova {

namespace {

// Corner numbers as DecalVolume::GetCorners orders them.
const std::uint32_t kBoxTriangles[36] = {0, 1, 2, 2, 3, 0, 1, 5, 6, 6, 2, 1, 2, 6, 7, 7, 3, 2,
                                         0, 7, 4, 0, 3, 7, 0, 4, 5, 0, 5, 1, 4, 7, 6, 4, 6, 5};

} // namespace

DecalDirectX9::DecalDirectX9(Environment* environment, std::uint64_t texture, double size)
    : Decal(environment, texture, size)
{
}

DecalDirectX9::~DecalDirectX9()
{
    ReleaseDX9(vertices_);
    ReleaseDX9(indices_);
    ReleaseDX9(declaration_);
}

bool DecalDirectX9::CreateBuffers()
{
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    if (!device) return false;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    if (FAILED(device->CreateVertexDeclaration(elements, &declaration_))) {
        LogMessage("Failed to create vertex declaration.");
        declaration_ = nullptr;
        return false;
    }
    const D3DPOOL pool = BufferPoolDX9(environment_);
    // Eight corners of four floats take 8 * 16 = 128 bytes, exactly sizeof corners, so the copy
    // below fills the buffer. The stride of 16 in Bind must match this layout.
    if (FAILED(device->CreateVertexBuffer(8 * 16, 0, 0, pool, &vertices_, nullptr))) {
        LogMessage("Failed to create vertex buffer for spray particles.");
        vertices_ = nullptr;
        return false;
    }
    float corners[8][4];
    DecalVolume::GetCorners(corners, footprintVolume_, volumeScale_);
    void* data = nullptr;
    if (FAILED(vertices_->Lock(0, 0, &data, 0))) return false;
    std::memcpy(data, corners, sizeof corners);
    vertices_->Unlock();
    if (FAILED(device->CreateIndexBuffer(sizeof kBoxTriangles, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, pool, &indices_,
                                         nullptr))) {
        indices_ = nullptr;
        return false;
    }
    if (FAILED(indices_->Lock(0, 0, &data, 0))) return false;
    std::memcpy(data, kBoxTriangles, sizeof kBoxTriangles);
    indices_->Unlock();
    return true;
}

void DecalDirectX9::Bind(Stream*)
{
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    if (!device) return;
    device->SetIndices(indices_);
    device->SetVertexDeclaration(declaration_);
    device->SetStreamSource(0, vertices_, 0, 16);
}

bool DecalDirectX9::Draw(bool cameraInside, Stream*)
{
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    if (!device) return false;
    // From inside, the faces in view are the far sides of the box, which culling or nearer scene
    // depth could reject, so both tests are turned off.
    device->SetRenderState(D3DRS_CULLMODE, cameraInside ? D3DCULL_NONE : D3DCULL_CW);
    device->SetRenderState(D3DRS_ZENABLE, cameraInside ? D3DZB_FALSE : D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // With source 0.8, alpha 0.25 and 0.4 already on screen, additive gives 0.2 + 0.4 = 0.6, and
    // normal blending gives 0.2 + 0.3 = 0.5.
    device->SetRenderState(D3DRS_DESTBLEND, additiveBlend_ ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    const HRESULT drawn = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return SUCCEEDED(drawn);
}

} // namespace Marova
