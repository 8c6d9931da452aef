/*
 * Draws a decal's volume as an indexed box. CreateBuffers makes the two buffers and a pair each of
 * depth, rasterizer and blend states; Bind puts the box, topology and blend state on the host's
 * context; Draw chooses the depth and rasterizer states by camera position and issues the draw
 * call. CreateBuffers has to succeed first, and Bind has to come before Draw, which sets neither
 * buffers nor blending. Shaders are set by neither.
 */
#include "DecalDirectX11.h"

#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/StateDescriptionsDirectX11.h"

#include "base/LogMessage.h"

namespace Marova {

// Two triangles for each of the six faces, over the eight corners DecalVolume::GetCorners writes.
// The winding decides which faces cullState_ drops, so the corner order and this table must change
// together.
const std::uint32_t DecalDirectX11::kBoxIndices[36] = {
    0, 1, 2, 2, 3, 0, 1, 5, 6, 6, 2, 1, 2, 6, 7, 7, 3, 2, 0, 7, 4, 0, 3, 7, 0, 4, 5, 0, 5, 1, 4, 7, 6, 4, 6, 5,
};

namespace {

const FLOAT kZeroBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// Direct3D copies the data during creation, so a local array will do. The caller owns the buffer,
// or gets null on failure.
ID3D11Buffer* CreateBoxBuffer(ID3D11Device* device, UINT bind, const void* data, UINT bytes)
{
    const D3D11_BUFFER_DESC description = {bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
    const D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    if (FAILED(device->CreateBuffer(&description, &initial, &buffer))) return nullptr;
    return buffer;
}

} // namespace

DecalDirectX11::DecalDirectX11(Environment* environment, std::uint64_t texture, double size)
    : Decal(environment, texture, size)
{
}

DecalDirectX11::~DecalDirectX11()
{
    Release();
}

void DecalDirectX11::Release()
{
    SafeRelease(vertexBuffer_);
    SafeRelease(indexBuffer_);
    SafeRelease(depthState_);
    SafeRelease(noDepthState_);
    SafeRelease(cullState_);
    SafeRelease(noCullState_);
    SafeRelease(blendState_);
    SafeRelease(additiveState_);
}

// CreateBuffers returns at the first state that fails, so some members can be set while others are
// null.
bool DecalDirectX11::IsComplete() const
{
    return vertexBuffer_ && indexBuffer_ && depthState_ && noDepthState_ && cullState_ && noCullState_ &&
           blendState_ && additiveState_;
}

bool DecalDirectX11::CreateBuffers()
{
    // Allows repeated calls without leaking the earlier objects; if this call then fails, the
    // earlier set is gone as well.
    Release();
    ID3D11Device* device = GetDeviceDX11(environment_);
    if (!device) return false;

    // The box is tested against the scene's depth but writes none, so it does not hide what is
    // drawn later.
    D3D11_DEPTH_STENCIL_DESC depth = DepthStateDescDX11(D3D11_DEPTH_WRITE_MASK_ZERO, D3D11_COMPARISON_LESS_EQUAL);
    if (FAILED(device->CreateDepthStencilState(&depth, &depthState_))) {
        LogMessage("Could not create depth stencil state for DX11 decal.");
        return false;
    }
    depth.DepthEnable = FALSE;
    if (FAILED(device->CreateDepthStencilState(&depth, &noDepthState_))) {
        LogMessage("Could no create no-depth stencil state for DX11 decal.");
        return false;
    }

    D3D11_RASTERIZER_DESC raster = SolidRasterizerDescDX11(D3D11_CULL_BACK, true);
    if (FAILED(device->CreateRasterizerState(&raster, &cullState_))) {
        LogMessage("Could not create rasterizer state for DX11 decal.");
        return false;
    }
    raster.CullMode = D3D11_CULL_NONE;
    if (FAILED(device->CreateRasterizerState(&raster, &noCullState_))) {
        LogMessage("Could no create no-cull rasterizer state for DX11 decal.");
        return false;
    }

    // Colour becomes source * a + destination * (1 - a): with a = 0.25, a source of 0.8 over 0.4
    // gives 0.2 + 0.3 = 0.5. The alpha written is the source's alone.
    D3D11_BLEND_DESC blend =
        BlendDescDX11(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_ZERO);
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : blend.RenderTarget) target = blend.RenderTarget[0];
    if (FAILED(device->CreateBlendState(&blend, &blendState_))) {
        LogMessage("Could not create blend state for DX11 decal.");
        return false;
    }
    // Only the colour's destination factor changes, to one, so the same pixel gives 0.2 + 0.4 =
    // 0.6.
    for (D3D11_RENDER_TARGET_BLEND_DESC& target : blend.RenderTarget) target.DestBlend = D3D11_BLEND_ONE;
    if (FAILED(device->CreateBlendState(&blend, &additiveState_))) {
        LogMessage("Could not create additive blend state for DX11 decal.");
        return false;
    }

    float corners[8][4];
    DecalVolume::GetCorners(corners, footprintVolume_, volumeScale_);
    vertexBuffer_ = CreateBoxBuffer(device, D3D11_BIND_VERTEX_BUFFER, corners, sizeof corners);
    if (!vertexBuffer_) LogMessage("Failed to create decal vertex buffer.");
    indexBuffer_ = CreateBoxBuffer(device, D3D11_BIND_INDEX_BUFFER, kBoxIndices, sizeof kBoxIndices);
    if (!indexBuffer_) LogMessage("Failed to create decal index buffer.");
    // Both buffers are attempted before this test, so each failure gets its own message.
    return vertexBuffer_ && indexBuffer_;
}

void DecalDirectX11::Bind(Stream* hostContext)
{
    ID3D11DeviceContext* context = AsDeviceContext(hostContext);
    if (!context || !vertexBuffer_ || !indexBuffer_ || !depthState_ || !blendState_ || !cullState_) return;
    // One corner is four floats of 4 bytes, the row size of the corners array in CreateBuffers.
    const UINT stride = 16;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &vertexBuffer_, &stride, &offset);
    context->IASetIndexBuffer(indexBuffer_, DXGI_FORMAT_R32_UINT, 0);
    context->OMSetBlendState(additiveBlend_ ? additiveState_ : blendState_, kZeroBlendFactor, 0xffffffff);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

bool DecalDirectX11::Draw(bool cameraInside, Stream* hostContext)
{
    ID3D11DeviceContext* context = AsDeviceContext(hostContext);
    // Without its box or states the decal would be drawn with another's.
    if (!context || !IsComplete()) return false;
    // From inside, the camera sees only the box's back faces, which culling would remove, and
    // scene surfaces nearer than those faces would fail them in the depth test. Both are therefore
    // switched off.
    context->RSSetState(cameraInside ? noCullState_ : cullState_);
    context->OMSetDepthStencilState(cameraInside ? noDepthState_ : depthState_, 0);
    context->DrawIndexed(36, 0, 0);
    return true;
}

} // namespace Marova
