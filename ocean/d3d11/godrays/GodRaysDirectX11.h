#pragma once
// Underwater light shafts on Direct3D 11: a lattice of vertical light sheets
// built once, drawn additively under the camera through one effect
// container per (device context, camera), whose effect displaces and shades
// the sheets with the water model's textures.
#include "d3d11/base/ContextDataMapDirectX11.h"

#include <HalvaneD3D11/d3d11.h>

#include "godrays/GodRays.h"

#include <utility>

namespace Marova {

class GodRaysFXContainerDirectX11;

class GodRaysDirectX11 : public GodRays {
public:
    explicit GodRaysDirectX11(Environment* environment);
    ~GodRaysDirectX11() override;

    // The pair's effect (ID3DX11Effect*); 0 until its first draw loaded it.
    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    // The three states and the lattice; whether the index buffer was made.
    bool CreateBuffers(const GodRaysParameters& parameters) override;
    bool DrawRays(const GodRaysParameters& parameters, Stream* context, Camera* camera) override;
    void ReleaseBuffers() override;

    ID3D11Buffer* GetVertexBuffer() const { return vertexBuffer_; }
    ID3D11Buffer* GetIndexBuffer() const { return indexBuffer_; }
    UINT GetIndexCount() const { return indexCount_; }
    UINT GetVertexCount() const { return vertexCount_; }
    ID3D11DepthStencilState* GetDepthState() const { return depthState_; }
    ID3D11RasterizerState* GetRasterizerState() const { return rasterizerState_; }
    ID3D11BlendState* GetBlendState() const { return blendState_; }
    std::size_t GetContainerCount() const { return containers_.GetSize(); }

private:
    using PairKey = std::pair<ID3D11DeviceContext*, Camera*>;

    GodRaysFXContainerDirectX11* FindContainer(ID3D11DeviceContext* context, Camera* camera);

    ID3D11Buffer* vertexBuffer_ = nullptr;
    ID3D11Buffer* indexBuffer_ = nullptr;
    ID3D11DepthStencilState* depthState_ = nullptr;
    ID3D11RasterizerState* rasterizerState_ = nullptr;
    ID3D11BlendState* blendState_ = nullptr;
    UINT indexCount_ = 0;
    UINT vertexCount_ = 0;
    // A container goes with its camera.
    ContextDataMapDX11<GodRaysFXContainerDirectX11> containers_;
};

} // namespace Marova
