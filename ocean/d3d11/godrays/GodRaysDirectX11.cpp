/*
 * Owns the lattice buffers and the three render states, and hands drawing to a container per
 * device context and camera. CreateBuffers has to run before DrawRays, which refuses to draw while
 * any of the five objects is missing. The containers read these objects through the getters at
 * each draw, and each loads its own effect the first time it draws.
 */
#include "GodRaysDirectX11.h"

#include "GodRayLatticeDirectX11.h"
#include "GodRaysFXContainerDirectX11.h"
#include "d3d11/base/ContextHolderDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/StateDescriptionsDirectX11.h"

#include "base/LogMessage.h"

namespace Marova {

GodRaysDirectX11::GodRaysDirectX11(Environment* environment) : GodRays(environment) {}

GodRaysDirectX11::~GodRaysDirectX11()
{
    // The containers point back to this object and draw with its buffers, so they go first.
    containers_.Clear();
    ReleaseBuffers();
}

// Makes the states first and returns at the first one that fails, leaving those already made for
// ReleaseBuffers. The member pointers are overwritten without a release, so ReleaseBuffers must
// come before a second call.
bool GodRaysDirectX11::CreateBuffers(const GodRaysParameters& parameters)
{
    ID3D11Device* device = GetDeviceDX11(environment_);
    if (!device) return false;

    // Depth is tested but not written: nearer geometry hides the sheets, yet the sheets don't hide
    // one another, which adding their light requires.
    const D3D11_DEPTH_STENCIL_DESC depth = DepthStateDescDX11(D3D11_DEPTH_WRITE_MASK_ZERO, D3D11_COMPARISON_LESS_EQUAL);
    if (FAILED(device->CreateDepthStencilState(&depth, &depthState_))) {
        depthState_ = nullptr;
        LogMessage("Could not create depth stencil state for DX11 god rays.");
        return false;
    }

    // Without culling, a sheet shows from both sides.
    const D3D11_RASTERIZER_DESC raster = SolidRasterizerDescDX11(D3D11_CULL_NONE, true);
    if (FAILED(device->CreateRasterizerState(&raster, &rasterizerState_))) {
        rasterizerState_ = nullptr;
        LogMessage("Could not create rasterizer state for DX11 god rays.");
        return false;
    }

    // Light is added: colour by its alpha, alpha by itself.
    const D3D11_BLEND_DESC blend =
        BlendDescDX11(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE);
    if (FAILED(device->CreateBlendState(&blend, &blendState_))) {
        blendState_ = nullptr;
        LogMessage("Could not create blend state for DX11 god rays.");
        return false;
    }

    // Mesh dimension and effect depth are baked into the vertices, so a change to either takes
    // effect when the buffers are made again.
    const GodRayLattice lattice = MakeGodRayLattice(parameters.meshDimension, parameters.effectDepth);
    vertexCount_ = static_cast<UINT>(lattice.vertices.size() / 4);
    indexCount_ = static_cast<UINT>(lattice.indices.size());
    // Dimension 3 gives 72 floats, so 288 bytes. Direct3D copies the initial data during creation,
    // so the lattice may be a local. It refuses a buffer of zero bytes, so a dimension below 2,
    // which has no indices, makes this method return false.
    D3D11_BUFFER_DESC description = {static_cast<UINT>(lattice.vertices.size() * sizeof(float)), D3D11_USAGE_DEFAULT,
                                     D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA initial = {lattice.vertices.data(), 0, 0};
    // A failure here is logged and creation goes on; DrawRays checks for the vertex buffer itself.
    if (FAILED(device->CreateBuffer(&description, &initial, &vertexBuffer_))) {
        vertexBuffer_ = nullptr;
        LogMessage("Failed to create god ray vertex buffer.");
    }
    description = {static_cast<UINT>(lattice.indices.size() * sizeof(std::uint32_t)), D3D11_USAGE_DEFAULT,
                   D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    initial.pSysMem = lattice.indices.data();
    if (FAILED(device->CreateBuffer(&description, &initial, &indexBuffer_))) {
        indexBuffer_ = nullptr;
        LogMessage("Failed to create god ray index buffer.");
    }
    return indexBuffer_ != nullptr;
}

// The containers stay, so loaded effects survive a rebuild of the buffers and pick up the new ones
// at their next draw.
void GodRaysDirectX11::ReleaseBuffers()
{
    SafeRelease(vertexBuffer_);
    SafeRelease(indexBuffer_);
    SafeRelease(depthState_);
    SafeRelease(rasterizerState_);
    SafeRelease(blendState_);
}

GodRaysFXContainerDirectX11* GodRaysDirectX11::FindContainer(ID3D11DeviceContext* context, Camera* camera)
{
    // The factory just stores three pointers; no shader is compiled until the container's first
    // Draw.
    return containers_.FindOrCreate(PairKey(context, camera), [this, context, camera] {
        return new GodRaysFXContainerDirectX11(context, this, camera);
    });
}

bool GodRaysDirectX11::DrawRays(const GodRaysParameters& parameters, Stream* hostContext, Camera* camera)
{
    if (!vertexBuffer_ || !indexBuffer_ || !depthState_ || !rasterizerState_ || !blendState_) return false;
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get()) return false;
    GodRaysFXContainerDirectX11* container = FindContainer(holder.Get(), camera);
    // 16 is the vertex stride in bytes: four floats of 4 bytes.
    return container && container->Draw(parameters, 16, camera);
}

std::uint64_t GodRaysDirectX11::GetShader(Stream* hostContext, Camera* camera)
{
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get()) return 0;
    GodRaysFXContainerDirectX11* container = FindContainer(holder.Get(), camera);
    return container ? reinterpret_cast<std::uintptr_t>(container->GetEffect()) : 0;
}

} // namespace Marova
