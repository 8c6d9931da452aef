#pragma once
// The wave field's textures on Direct3D 9: displacement (one level) and
// slope-foam (mipmapped by the device), both A32B32G32R32F. The CPU and IPP
// back-ends' results are copied into them every frame; the CUDA and OpenCL
// back-ends write them themselves. Also writes the wave-texture parameters of
// the grid and patch effects and keeps a system copy of the host's height map
// per camera for CPU height queries.
#include <HalvaneD3D9/d3dx9.h>

#include "water/FFTWaterModel.h"

namespace Marova {

class FFTWaterModelDirectX9 : public FFTWaterModel {
public:
    FFTWaterModelDirectX9(Environment* environment, WaterModelType type, int quality);
    ~FFTWaterModelDirectX9() override;

    bool Initialize(const WaterModelInitRecord& record, bool directUpload) override;
    bool PrepShaders(double time, Stream* context, Camera* camera) override;
    bool PrepPatchShaders(Stream* context, Camera* camera) override;
    bool D3D9DeviceLost() override;
    bool D3D9DeviceReset() override;
    void ReloadShaders() override;
    void CopyHeightMap(std::uint64_t heightMap, const Matrix4& worldToTexture, void* context, Camera* camera) override;

    // The water model's values every renderer's grid programs take
    // (water/WaterParameterList.inc).
    enum Parameter {
#define MAROVA_WATER_PARAMETER(Id, Name, Kind) k##Id,
#include "water/WaterParameterList.inc"
        kParameterCount
    };

    IDirect3DTexture9* GetDisplacementTexture() const { return displacement_; }
    IDirect3DTexture9* GetSlopeFoamTexture() const { return slopeFoamMap_; }

private:
    // Whether the back-end is one of those sharing the textures with the
    // device (CUDA, OpenCL), which keeps them in the default pool.
    bool SharesTexturesWithBackEnd() const;
    bool CreateTextures();
    void ReleaseTextures();
    bool Prepare(double time, Stream* context, Camera* camera, bool patch);
    bool UploadCpuResults();
    void CopyFromLockedRows(HeightMapCopy* copy, const D3DLOCKED_RECT& locked, int width, int height);

    D3DXHANDLE gridHandles_[kParameterCount] = {};
    D3DXHANDLE patchHandles_[kParameterCount] = {};
    IDirect3DTexture9* displacement_ = nullptr;
    IDirect3DTexture9* slopeFoamMap_ = nullptr;
};

} // namespace Marova
