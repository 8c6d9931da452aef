#pragma once
// The water's lighting on Direct3D 9: the five lighting textures, and the
// light, reflection and foam parameters written into the grid and patch
// effects before each draw (the material settings re-read every time).
#include <HalvaneD3D9/d3dx9.h>

#include "water/OceanLightingModel.h"

namespace Marova {

class OceanLightingModelDirectX9 : public OceanLightingModel {
public:
    explicit OceanLightingModelDirectX9(Environment* environment);
    ~OceanLightingModelDirectX9() override;

    bool Initialize(ProjectedGrid* grid) override;
    bool PrepShaders(void* context) override;
    bool PrepPatchShaders(void* context) override;

    enum Parameter {
        kL, kLightColor, kAmbientColor, kRefractColor, kCubeMap, kPlanarReflectionMap, kShininess, kFoamTex,
        kFoamScale, kNoiseTex, kHasEnvMap, kHasPlanarReflectionMap, kPlanarReflectionDisplacementScale, kFoamBlend,
        kWashTex, kBreakerTex, kHullWakeTexture, kParameterCount
    };

    IDirect3DTexture9* GetFoamTexture() const { return foam_; }
    IDirect3DTexture9* GetNoiseTexture() const { return noise_; }

private:
    bool Prepare(bool patch);

    D3DXHANDLE gridHandles_[kParameterCount] = {};
    D3DXHANDLE patchHandles_[kParameterCount] = {};
    bool hiResFoam_ = false;
    IDirect3DTexture9* foam_ = nullptr;
    IDirect3DTexture9* noise_ = nullptr;
    IDirect3DTexture9* wash_ = nullptr;
    IDirect3DTexture9* breaker_ = nullptr;
    IDirect3DTexture9* hullWake_ = nullptr;
};

} // namespace Marova
