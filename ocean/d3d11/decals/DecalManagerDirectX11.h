#pragma once
// Decals on Direct3D 11: per device context and camera, the decal effect and
// the list of decals the camera sees; each visible decal's box is drawn with
// the ocean depth texture the grid rendered for that camera.
#include "d3d11/base/ContextDataMapDirectX11.h"

#include <HalvaneD3D11/d3d11.h>

#include "decals/DecalManager.h"

#include <utility>

namespace Marova {

class DecalsFXContainerDirectX11;

// The effect and visible decals of one device context and camera.
struct DecalContextDataDX11 : public MemObject {
    DecalsFXContainerDirectX11* container = nullptr;  // owned
    DecalManager::DecalList visible;
    ~DecalContextDataDX11();
};

class DecalManagerDirectX11 : public DecalManager {
public:
    explicit DecalManagerDirectX11(Environment* environment);
    ~DecalManagerDirectX11() override;

    // texture is an ID3D11ShaderResourceView.
    Decal* CreateDecal(std::uint64_t texture, double size) override;
    // depthTexture is the grid's depth texture view for the camera.
    void Draw(std::uint64_t depthTexture, Stream* context, Camera* camera) override;
    bool HasVisibleDecals(Stream* context, Camera* camera) override;
    bool UpdateVisibleDecals(Stream* context, Camera* camera) override;
    // Builds the effect for the default camera; false without a context or effect.
    bool Initialize(Stream* context) override;
    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    // Drops the default camera's effect on the context and builds it again.
    virtual bool ReloadEffect(const UserShaderList& ignored, Stream* context);

    // The record of (context, camera), made on first use.
    DecalContextDataDX11* GetRecord(ID3D11DeviceContext* context, Camera* camera);

private:
    using PairKey = std::pair<ID3D11DeviceContext*, Camera*>;
    ContextDataMapDX11<DecalContextDataDX11> records_;
};

} // namespace Marova
