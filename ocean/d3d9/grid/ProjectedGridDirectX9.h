#pragma once
// The ocean surface on Direct3D 9: a screen-space grid of R x R points cut
// into bands of static buffers sharing one 16-bit index buffer, projected
// onto the sea by the grid effect; a camera-centred patch mesh drawn with the
// patch effect near the surface and for the host's own geometry; the
// device-state stack that brackets each ocean draw; and, per (context,
// camera), the depth texture decals are clipped against.
#include "GridGeometryDirectX9.h"
#include "GridParametersDirectX9.h"

#include <HalvaneD3D9/d3dx9.h>

#include "base/ContextDataMap.h"
#include "grid/ProjectedGrid.h"

#include <deque>
#include <utility>
#include <vector>

namespace Marova {

class DepthTextureDirectX9;

class ProjectedGridDirectX9 : public ProjectedGrid {
public:
    using DepthTextureMap = ContextDataMap<std::pair<Stream*, Camera*>, DepthTextureDirectX9>;

    explicit ProjectedGridDirectX9(bool breakingWaves);
    ~ProjectedGridDirectX9() override;

    bool Initialize(Environment* environment, WaterModelType waterModelType, int gridResolution,
                    int meshResolution) override;
    bool SetPatchShader(double time, int vertexStride, int positionOffset, bool doublePrecisionVertices,
                        const Matrix4* modelMatrix, bool aboveWater, bool depthPass, bool decalPass, Stream* context,
                        Camera* camera) override;
    bool SetPatchMatrix(const Matrix4& modelMatrix, Stream* context, Camera* camera) override;
    bool UnsetPatchShader(bool depthPass, bool decalPass, Stream* context, Camera* camera) override;
    void Draw(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context, Camera* camera) override;
    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    std::uint64_t GetPatchShader(Stream* context, Camera* camera) override;
    void D3D9DeviceLost() override;
    void D3D9DeviceReset() override;
    bool PushState(Stream* context) override;
    bool PopState(Stream* context) override;
    bool SetDefaultState(Stream* context) override;
    bool ReloadShaders(const UserShaderList& userShaders, bool reloadWakes) override;
    std::uint64_t GetDepthTexture(Stream* context, Camera* camera) override;

    ID3DXEffect* GetGridEffect() const { return gridEffect_; }
    ID3DXEffect* GetPatchEffect() const { return patchEffect_; }
    const GridBandsDX9& GetBands() const { return bands_; }
    IDirect3DVertexBuffer9* GetBandBuffer(int band) const { return bandBuffers_[static_cast<std::size_t>(band)]; }
    IDirect3DIndexBuffer9* GetGridIndices() const { return gridIndices_; }
    IDirect3DVertexBuffer9* GetPatchBuffer() const { return patchBuffer_; }
    IDirect3DIndexBuffer9* GetPatchIndices() const { return patchIndices_; }
    // Whether the grid hands the breaking-wave settings to its effects; off
    // for good once an effect lacks one of their parameters.
    bool UsesBreakingWaves() const { return breakingWaves_; }
    // Draws the sea as lines.
    void SetWireframe(bool wireframe) { wireframe_ = wireframe; }
    // The (context, camera) pair's depth texture, made on first use; null
    // without a map.
    DepthTextureDirectX9* FindOrCreateDepthTexture(Stream* context, Camera* camera);
    std::size_t GetSavedStateCount() const { return savedStates_.size(); }

private:
    bool BuildBands();
    bool BuildPatchMesh();
    bool CreateEffects();
    // Render states of a water draw; false when one could not be set.
    bool SetWaterStates(bool depthWrites);
    HRESULT DrawBands();
    void DrawPatchMesh();
    // Renders the geometry again into the pair's depth texture.
    template <typename DrawGeometry>
    void DepthPass(ID3DXEffect* effect, DepthTextureDirectX9* depth, DrawGeometry draw);
    void DrawProjected(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context,
                       Camera* camera);
    void DrawMesh(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context, Camera* camera);
    IDirect3DDevice9* Device() const;

    std::vector<IDirect3DVertexBuffer9*> bandBuffers_;
    IDirect3DIndexBuffer9* gridIndices_ = nullptr;
    IDirect3DVertexDeclaration9* gridDeclaration_ = nullptr;
    IDirect3DVertexBuffer9* patchBuffer_ = nullptr;
    IDirect3DIndexBuffer9* patchIndices_ = nullptr;
    IDirect3DVertexDeclaration9* patchDeclaration_ = nullptr;
    int patchVertexCount_ = 0;
    int patchIndexCount_ = 0;
    D3DVIEWPORT9 savedViewport_ = {};
    ID3DXEffect* gridEffect_ = nullptr;
    ID3DXEffect* patchEffect_ = nullptr;
    GridBandsDX9 bands_;
    GridHandlesDX9 gridHandles_;
    GridHandlesDX9 patchHandles_;
    std::deque<IDirect3DStateBlock9*> savedStates_;
    DepthTextureMap* depthTextures_ = nullptr;
    bool breakingWaves_;
    bool wireframe_ = false;
    bool patchBegun_ = false;  // the patch effect's pass is open, for UnsetPatchShader to close
};

} // namespace Marova
