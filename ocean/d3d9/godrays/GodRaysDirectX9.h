#pragma once
// Underwater light shafts on Direct3D 9: an n x n lattice of vertical light
// sheets hanging from the surface to the effect depth, displaced and shaded
// by the god-rays effect with the water model's textures, drawn additively.
#include <HalvaneD3D9/d3dx9.h>

#include "godrays/GodRays.h"

#include <cstdint>
#include <vector>

namespace Marova {

// The lattice as plain arrays: 2n^2 float4 points (the surface layer, then
// the deep one) and the indices of the row curtains, the column curtains and
// the surface cells.
std::vector<float> GodRayLatticeVertices(int n, float depth);
std::vector<std::uint32_t> GodRayLatticeIndices(int n);

class GodRaysDirectX9 : public GodRays {
public:
    explicit GodRaysDirectX9(Environment* environment);
    ~GodRaysDirectX9() override;

    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    void D3D9DeviceLost() override;
    void D3D9DeviceReset() override;
    bool CreateBuffers(const GodRaysParameters& parameters) override;
    bool DrawRays(const GodRaysParameters& parameters, Stream* context, Camera* camera) override;
    void ReleaseBuffers() override;

    IDirect3DVertexBuffer9* GetVertexBuffer() const { return vertices_; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return indices_; }

    // The values every renderer's god-ray program takes
    // (godrays/GodRaysParameterList.inc), then the water model's textures.
    enum Parameter {
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) k##Id,
#include "godrays/GodRaysParameterList.inc"
        kDisplacementMap, kSlopeFoamMap, kParameterCount
    };

private:
    ID3DXEffect* effect_ = nullptr;
    D3DXHANDLE handles_[kParameterCount] = {};
    IDirect3DVertexBuffer9* vertices_ = nullptr;
    IDirect3DIndexBuffer9* indices_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    int vertexCount_ = 0;
    int indexCount_ = 0;
};

} // namespace Marova
