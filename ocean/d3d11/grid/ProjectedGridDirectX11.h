#pragma once
// The sea surface on Direct3D 11: a screen-space grid that the grid effect
// projects onto the sea, or near a low camera a fixed patch mesh under it;
// the patch effect for the host's own geometry; the ocean's depth per camera
// for the decals; and the host's device-context state saved and restored
// around the ocean's drawing. Effects live in one container per (device
// context, camera); the water model, wake manager and lighting model add
// their parameters to the same effects before each draw.
#include "d3d11/base/ContextDataMapDirectX11.h"
#include "d3d11/base/StateSnapshotDirectX11.h"

#include <HalvaneD3D11/d3d11.h>

#include "grid/ProjectedGrid.h"

#include <cstdint>
#include <utility>

namespace Marova {

class DepthTextureDirectX11;
class ContextReleaseWatchesDX11;
class ProjectedGridDirectX11ContextFX;
class SavedRenderTargets;

class ProjectedGridDirectX11 : public ProjectedGrid {
public:
    explicit ProjectedGridDirectX11(bool breakingWaves);
    ~ProjectedGridDirectX11() override;

    bool Initialize(Environment* environment, WaterModelType waterModelType, int gridResolution,
                    int meshResolution) override;
    // positionOffset and doublePrecisionVertices are not used: the host's
    // vertices hold a float3 position at offset 0.
    bool SetPatchShader(double time, int vertexStride, int positionOffset, bool doublePrecisionVertices,
                        const Matrix4* modelMatrix, bool aboveWater, bool depthPass, bool decalsVisible,
                        Stream* context, Camera* camera) override;
    bool SetPatchMatrix(const Matrix4& modelMatrix, Stream* context, Camera* camera) override;
    // Puts back the host's render targets and viewports when SetPatchShader's
    // depth pass replaced them.
    bool UnsetPatchShader(bool depthPass, bool decalsVisible, Stream* context, Camera* camera) override;
    void Draw(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context,
              Camera* camera) override;
    // The effects (ID3DX11Effect*) of the pair's container; 0 without a context.
    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    std::uint64_t GetPatchShader(Stream* context, Camera* camera) override;
    bool PushState(Stream* context) override;
    bool PopState(Stream* context) override;
    bool SetDefaultState(Stream* context) override;
    // The pair's depth texture view (ID3D11ShaderResourceView*), made on first
    // use; 0 without a context or when it could not be made.
    std::uint64_t GetDepthTexture(Stream* context, Camera* camera) override;

    // The pair's container, made on first use.
    ProjectedGridDirectX11ContextFX* GetEffectContainer(ID3D11DeviceContext* context, Camera* camera);
    DepthTextureDirectX11* GetDepthTextureRecord(ID3D11DeviceContext* context, Camera* camera);
    ID3D11Device* GetDevice() const;

    ID3D11Buffer* GetGridVertexBuffer() const { return gridVertexBuffer_; }
    ID3D11Buffer* GetGridIndexBuffer() const { return gridIndexBuffer_; }
    ID3D11Buffer* GetMeshVertexBuffer() const { return meshVertexBuffer_; }
    ID3D11Buffer* GetMeshIndexBuffer() const { return meshIndexBuffer_; }
    UINT GetGridIndexCount() const { return gridIndexCount_; }
    UINT GetGridVertexCount() const { return gridVertexCount_; }
    int GetMeshIndexCount() const { return meshIndexCount_; }
    int GetMeshVertexCount() const { return meshVertexCount_; }
    ID3D11DepthStencilState* GetDepthState(bool depthWrites) const
    {
        return depthWrites ? depthState_ : noDepthWriteState_;
    }
    ID3D11RasterizerState* GetRasterizerState(bool wireframe, bool clockwise) const;
    ID3D11BlendState* GetBlendState() const { return blendState_; }
    std::size_t GetSavedStateCount() const { return savedStates_.size(); }
    bool AvoidsStalls() const { return avoidStalls_; }

private:
    using PairKey = std::pair<ID3D11DeviceContext*, Camera*>;
    using ContainerMap = std::map<PairKey, ProjectedGridDirectX11ContextFX*, std::less<PairKey>,
                                  MarovaAllocator<std::pair<const PairKey, ProjectedGridDirectX11ContextFX*>>>;

    // The context went: frees its containers and the models' records of them.
    static void OnContextReleased(void* grid, ID3D11DeviceContext* context);
    void ReleaseContextData(ID3D11DeviceContext* context);
    bool CreateStates();
    bool CreateGridBuffers(int resolution);
    bool CreateMeshBuffers(int resolution);
    void DrawMesh(double time, bool depthWrites, bool aboveWater, bool depthPass, ID3D11DeviceContext* context,
                  Camera* camera, ProjectedGridDirectX11ContextFX* container);
    // The depth pass of Draw: the indices again into the depth texture.
    void DrawDepth(ID3D11DeviceContext* context, Camera* camera, UINT indexCount);
    void SetDrawStates(ID3D11DeviceContext* context, bool depthWrites, bool clockwise);
    bool PrepareModels(double time, ProjectedGridDirectX11ContextFX* container, Camera* camera, bool patch);

    ID3D11Buffer* gridVertexBuffer_ = nullptr;
    ID3D11Buffer* gridIndexBuffer_ = nullptr;
    ID3D11DepthStencilState* depthState_ = nullptr;
    ID3D11DepthStencilState* noDepthWriteState_ = nullptr;
    ID3D11RasterizerState* solidClockwise_ = nullptr;
    ID3D11RasterizerState* solidCounterClockwise_ = nullptr;
    ID3D11RasterizerState* wireframeClockwise_ = nullptr;
    ID3D11RasterizerState* wireframeCounterClockwise_ = nullptr;
    ID3D11BlendState* blendState_ = nullptr;
    ID3D11Buffer* meshVertexBuffer_ = nullptr;
    ID3D11Buffer* meshIndexBuffer_ = nullptr;
    UINT gridIndexCount_ = 0;
    UINT gridVertexCount_ = 0;
    int meshVertexCount_ = 0;
    int meshIndexCount_ = 0;
    // Containers live as long as the grid or their context (the models'
    // records are keyed on them, and go with them), so this map takes no
    // camera listener.
    ContainerMap containers_;
    MutexCell* containersMutex_ = nullptr;
    ContextReleaseWatchesDX11* contextWatches_ = nullptr;
    ContextDataMapDX11<DepthTextureDirectX11>* depthTextures_ = nullptr;
    SavedStateStack savedStates_;
    // The host's targets while a SetPatchShader depth pass has the depth texture bound.
    SavedRenderTargets* patchDepthTargets_ = nullptr;
    bool avoidStalls_ = false;
};

} // namespace Marova
