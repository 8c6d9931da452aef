#pragma once
// The FFT water model on Direct3D 11: the wave field reaches the grid's
// effects through two R32G32B32A32_FLOAT textures, the displacement texture
// and the slope-foam texture (with mip levels). A GPU back-end writes them
// itself (through their unordered-access views at feature level 11_0) and
// this model only makes the slope-foam mips; with a CPU back-end it uploads
// the model's arrays every frame. It binds both textures and the water
// parameters to the grid effects of each container, and keeps a system copy
// of the host's height map per camera.
#include <HalvaneD3D11/d3dx11effect.h>

#include <Marova/FFTTextureDirectX11.h>

#include "base/ContextDataMap.h"
#include "water/FFTWaterModel.h"

namespace Marova {

class ProjectedGridDirectX11ContextFX;

// The water variables of one container's grid and patch effects.
struct FFTWaterModelDirectX11ContextFX;

class FFTWaterModelDirectX11 : public FFTWaterModel {
public:
    FFTWaterModelDirectX11(Environment* environment, WaterModelType type, int quality);
    ~FFTWaterModelDirectX11() override;

    // The base's set-up (back-end choice), then the two textures; a GPU
    // back-end is handed them.
    bool Initialize(const WaterModelInitRecord& record, bool directUpload) override;
    // context is the grid's container (ProjectedGridDirectX11ContextFX); the
    // patch form uses the time of the last PrepShaders.
    bool PrepShaders(double time, Stream* context, Camera* camera) override;
    bool PrepPatchShaders(Stream* context, Camera* camera) override;
    bool PrepShaders(double time, ProjectedGridDirectX11ContextFX* container);
    bool PrepPatchShaders(double time, ProjectedGridDirectX11ContextFX* container);
    // heightMap is an ID3D11ShaderResourceView of an R32_FLOAT texture;
    // context the device context to read it on (null: the immediate one).
    void CopyHeightMap(std::uint64_t heightMap, const Matrix4& worldToTexture, void* context,
                       Camera* camera) override;

    FFTTextureDirectX11* GetDisplacementRecord() const { return displacementRecord_; }
    FFTTextureDirectX11* GetSlopeFoamRecord() const { return slopeFoamRecord_; }
    std::size_t GetRecordCount() const { return records_.GetSize(); }
    // Drops the records of a container the grid is freeing (its context went).
    void ForgetContainer(ProjectedGridDirectX11ContextFX* container);

private:
    bool CreateTextures();
    bool Prepare(double time, ProjectedGridDirectX11ContextFX* container, bool patch);
    bool UploadCPUArrays(ID3D11DeviceContext* context);
    FFTWaterModelDirectX11ContextFX* FindRecord(ProjectedGridDirectX11ContextFX* container);

    FFTTextureDirectX11* displacementRecord_ = nullptr;  // global heap
    FFTTextureDirectX11* slopeFoamRecord_ = nullptr;
    ContextDataMap<ProjectedGridDirectX11ContextFX*, FFTWaterModelDirectX11ContextFX> records_;
};

} // namespace Marova
