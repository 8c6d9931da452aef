#pragma once
// Wakes on Direct3D 11: the wake textures, the visible disturbances of the
// camera written into fixed-size structure arrays of each container's grid
// and patch effects before every draw, and the wake sprays drawn with the
// Direct3D 11 particle systems, per (device context, camera).
#include "d3d11/base/ContextDataMapDirectX11.h"
#include "d3d11/base/TextureLoaderDirectX11.h"

#include <HalvaneD3D11/d3dx11effect.h>

#include "base/ContextDataMap.h"
#include "wakes/WakeManager.h"

#include <utility>

namespace Marova {

class ProjectedGridDirectX11ContextFX;
class PSFXContainerDirectX11;
class WakeSprayContextData;
struct WakeManagerDirectX11ContextFX;

// The wake sprays of one (device context, camera): the particle container
// they are drawn through and their particle systems.
struct WakeSprayRecordDX11 : public MemObject {
    PSFXContainerDirectX11* container = nullptr;  // owned
    WakeSprayContextData* sprays = nullptr;       // owned
    ~WakeSprayRecordDX11();
};

class WakeManagerDirectX11 : public WakeManager {
public:
    WakeManagerDirectX11(Environment* environment, double unitScale);
    ~WakeManagerDirectX11() override;

    // The limits, the four textures and the particle effect.
    bool Initialize(ProjectedGrid* grid, const Matrix3& basis) override;
    // context is the grid's container (ProjectedGridDirectX11ContextFX).
    bool PrepShaders(Stream* context, Camera* camera) override;
    bool PrepPatchShaders(Stream* context, Camera* camera) override;
    // The particle effect of the wake sprays of (context, camera); a null
    // context is a key of its own.
    std::uint64_t GetParticleShader(Stream* context, Camera* camera) override;
    void DrawSprays(double time, const SeaFrame& frame, Stream* context, Camera* camera) override;
    bool ReloadShaders(const UserShaderList& userShaders) override;

    ID3DX11Effect* GetParticleEffect() const { return particleEffect_; }
    const LoadedTextureDX11& GetSprayTexture() const { return sprayTexture_; }
    const LoadedTextureDX11& GetWakeTexture() const { return wakeTexture_; }
    // The record of (context, camera), made on first use.
    WakeSprayRecordDX11* GetSprayRecord(ID3D11DeviceContext* context, Camera* camera);
    std::size_t GetEffectRecordCount() const { return effectRecords_.GetSize(); }
    // Drops the records of a container the grid is freeing (its context went).
    void ForgetContainer(ProjectedGridDirectX11ContextFX* container);

private:
    using PairKey = std::pair<ID3D11DeviceContext*, Camera*>;

    bool LoadTextures();
    void BuildParticleEffect();
    WakeManagerDirectX11ContextFX* FindEffectRecord(ProjectedGridDirectX11ContextFX* container);
    bool Upload(ProjectedGridDirectX11ContextFX* container, Camera* camera, bool patch);
    Vector3 Transform(const Vector3& position, const Camera& camera) const;

    ID3DX11Effect* particleEffect_ = nullptr;
    LoadedTextureDX11 sprayTexture_;
    LoadedTextureDX11 wakeTexture_;
    LoadedTextureDX11 rotorWashTexture_;
    LoadedTextureDX11 tidalStreamTexture_;
    ContextDataMap<ProjectedGridDirectX11ContextFX*, WakeManagerDirectX11ContextFX> effectRecords_;
    ContextDataMapDX11<WakeSprayRecordDX11> sprayRecords_;
};

} // namespace Marova
