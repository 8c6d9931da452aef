#pragma once
// The two sea-surface effects of one device context and camera: the grid
// effect, which shades the screen-space grid, and the patch effect, which
// shades the near-camera mesh and the host's own geometry. It builds both,
// looks their variables up, uploads the surface's per-frame parameters and
// applies their passes. The water model, wake manager and lighting model keep
// their own records per container and write more variables of the same
// effects. Containers live as long as their grid.
#include "GridEffectVariablesDirectX11.h"

#include <HalvaneD3D11/d3dx11effect.h>

#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>

namespace Marova {

class Camera;
class Environment;
class ProjectedGridDirectX11;

class ProjectedGridDirectX11ContextFX : public MemObject {
public:
    // Builds everything it can; a container always exists afterwards.
    ProjectedGridDirectX11ContextFX(ID3D11DeviceContext* context, Camera* camera, ProjectedGridDirectX11* grid);
    ~ProjectedGridDirectX11ContextFX();

    ProjectedGridDirectX11ContextFX(const ProjectedGridDirectX11ContextFX&) = delete;
    ProjectedGridDirectX11ContextFX& operator=(const ProjectedGridDirectX11ContextFX&) = delete;

    // Rebuilds the patch input layout when the stride differs from the last.
    void SetPatchVertexStride(int stride);

    // The per-frame upload into one effect; false (the caller draws nothing)
    // where a step finds the effect unusable.
    bool SetGridParameters(bool aboveWater, Camera* camera);
    bool SetPatchParameters(const Matrix4& modelMatrix, bool aboveWater, Camera* camera);
    // "modelMatrix" of the patch effect, then its pass again.
    bool SetModelMatrix(const Matrix4& modelMatrix);

    bool ApplyGrid();
    bool ApplyPatch();
    // "depthOnly" on, then the pass again.
    void ApplyGridDepth();
    void ApplyPatchDepth();
    bool GridDepthOnlyValid() const { return grid_.handles.Has(kGridDepthOnly); }
    bool PatchDepthOnlyValid() const { return patch_.handles.Has(kGridDepthOnly); }
    bool HasPatchEffect() const { return patch_.effect != nullptr; }

    ID3D11DeviceContext* GetContext() const { return context_; }
    Camera* GetCamera() const { return camera_; }
    ProjectedGridDirectX11* GetGrid() const { return owner_; }
    ID3DX11Effect* GetGridEffect() const { return grid_.effect; }
    ID3DX11Effect* GetPatchEffect() const { return patch_.effect; }
    ID3DX11EffectTechnique* GetGridTechnique() const { return grid_.technique; }
    ID3DX11EffectTechnique* GetPatchTechnique() const { return patch_.technique; }
    ID3D11InputLayout* GetGridLayout() const { return grid_.layout; }
    ID3D11InputLayout* GetPatchLayout() const { return patch_.layout; }

private:
    struct EffectRecord {
        ID3DX11Effect* effect = nullptr;
        ID3DX11EffectTechnique* technique = nullptr;
        ID3D11InputLayout* layout = nullptr;
        GridEffectHandles handles;
    };

    void Build();
    ID3DX11Effect* BuildEffect(bool patch);
    // Looks up the effect's variables; false when a required one is missing.
    bool LookupVariables(EffectRecord& record, bool patch);
    bool Upload(EffectRecord& record, bool patch, const Matrix4* modelMatrix, bool aboveWater, Camera* camera);
    bool Apply(EffectRecord& record, const char* failure);
    Environment* GetEnvironment() const;

    ProjectedGridDirectX11* owner_;
    ID3D11DeviceContext* context_;
    Camera* camera_;
    EffectRecord grid_;
    EffectRecord patch_;
    int patchStride_ = 0;
};

} // namespace Marova
