#pragma once
// Decals on Direct3D 9: the decal effect, and per (context, camera) the list
// of decals the camera sees, drawn each frame against the grid's depth texture.
#include <HalvaneD3D9/d3dx9.h>

#include "base/ContextDataMap.h"
#include "decals/DecalManager.h"

#include <utility>

namespace Marova {

struct VisibleDecalsDX9 : public MemObject {
    DecalManager::DecalList decals;  // not owned
};

class DecalManagerDirectX9 : public DecalManager {
public:
    using VisibleDecalMap = ContextDataMap<std::pair<Stream*, Camera*>, VisibleDecalsDX9>;

    explicit DecalManagerDirectX9(Environment* environment);
    ~DecalManagerDirectX9() override;

    Decal* CreateDecal(std::uint64_t texture, double size) override;
    void Draw(std::uint64_t depthTexture, Stream* context, Camera* camera) override;
    bool HasVisibleDecals(Stream* context, Camera* camera) override;
    bool UpdateVisibleDecals(Stream* context, Camera* camera) override;
    bool Initialize(Stream* context) override;
    bool ReloadShaders(const UserShaderList& userShaders) override;
    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    void D3D9DeviceLost() override;
    void D3D9DeviceReset() override;

    // The camera's values every renderer's decal program takes
    // (decals/DecalParameterList.inc), then the effect's own.
    enum Parameter {
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) k##Id,
#include "decals/DecalParameterList.inc"
        kDecalTexture, kDecalMatrix, kDepthTexture, kMvProj, kAlpha, kLightColor, kDepthRange, kParameterCount
    };

private:
    ID3DXEffect* effect_ = nullptr;
    D3DXHANDLE handles_[kParameterCount] = {};
    VisibleDecalMap* visible_;
};

} // namespace Marova
