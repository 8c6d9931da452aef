#pragma once
// The water's lighting on Direct3D 11: the five foam and noise textures, and
// before each grid or patch draw the light, reflection and foam parameters
// written into that container's grid or patch effect.
#include "d3d11/base/TextureLoaderDirectX11.h"

#include "base/ContextDataMap.h"
#include "water/OceanLightingModel.h"

namespace Marova {

class ProjectedGridDirectX11ContextFX;
struct OceanLightingModelDirectX11ContextFX;

class OceanLightingModelDirectX11 : public OceanLightingModel {
public:
    explicit OceanLightingModelDirectX11(Environment* environment);
    ~OceanLightingModelDirectX11() override;

    // Loads the textures, then the base's settings.
    bool Initialize(ProjectedGrid* grid) override;
    // context is the grid's container (ProjectedGridDirectX11ContextFX).
    bool PrepShaders(void* context) override;
    bool PrepPatchShaders(void* context) override;

    const LoadedTextureDX11& GetFoamTexture() const { return foam_; }
    const LoadedTextureDX11& GetNoiseTexture() const { return noise_; }
    const LoadedTextureDX11& GetWashTexture() const { return wash_; }
    const LoadedTextureDX11& GetBreakerTexture() const { return breaker_; }
    const LoadedTextureDX11& GetHullWakeTexture() const { return hullWake_; }
    std::size_t GetRecordCount() const { return records_.GetSize(); }
    // Drops the records of a container the grid is freeing (its context went).
    void ForgetContainer(ProjectedGridDirectX11ContextFX* container);

private:
    bool LoadTextures();
    bool Prepare(ProjectedGridDirectX11ContextFX* container, bool patch);
    OceanLightingModelDirectX11ContextFX* FindRecord(ProjectedGridDirectX11ContextFX* container);

    bool hiResFoam_ = false;
    LoadedTextureDX11 foam_;
    LoadedTextureDX11 noise_;
    LoadedTextureDX11 wash_;
    LoadedTextureDX11 breaker_;
    LoadedTextureDX11 hullWake_;
    ContextDataMap<ProjectedGridDirectX11ContextFX*, OceanLightingModelDirectX11ContextFX> records_;
};

} // namespace Marova
