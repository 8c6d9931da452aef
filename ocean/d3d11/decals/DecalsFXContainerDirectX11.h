#pragma once
// The decal effect of one device context and camera, with its variables and
// input layout: the per-camera upload (depth texture, inverse view and
// projection, viewport, fog) and the per-decal one (its box's
// model-view-projection, decal matrix, texture and alpha).
#include "d3d11/base/EffectHandlesDirectX11.h"

#include <HalvaneD3D11/d3dx11effect.h>

#include <Marova/MemObject.h>

namespace Marova {

class Camera;
class DecalDirectX11;
class DecalManagerDirectX11;

// The camera's values every renderer's decal program takes
// (decals/DecalParameterList.inc), then the Direct3D 11 effect's own.
enum DecalVariable {
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) kDecal##Id,
#include "decals/DecalParameterList.inc"
    kDecalDepthTexture, kDecalDecalTexture, kDecalDecalMatrix, kDecalMvProj, kDecalLightColor, kDecalDepthRange,
    kDecalAlpha, kDecalVariableCount
};

extern const EffectVariableSpec kDecalVariables[kDecalVariableCount];

class DecalsFXContainerDirectX11 : public MemObject {
public:
    DecalsFXContainerDirectX11(DecalManagerDirectX11* manager, ID3D11DeviceContext* context);
    ~DecalsFXContainerDirectX11() { ReleaseEffect(); }

    DecalsFXContainerDirectX11(const DecalsFXContainerDirectX11&) = delete;
    DecalsFXContainerDirectX11& operator=(const DecalsFXContainerDirectX11&) = delete;

    // Builds the effect, its variables and layout; whether the effect exists.
    bool BuildEffect();
    void ReleaseEffect();

    void SetCameraParameters(ID3D11ShaderResourceView* depthTexture, Camera* camera);
    void SetDecalParameters(const DecalDirectX11& decal, Camera* camera);
    // Pass 0 of "ColorTech"; false without it.
    bool Apply();

    ID3DX11Effect* GetEffect() const { return effect_; }
    ID3D11InputLayout* GetLayout() const { return layout_; }

private:
    DecalManagerDirectX11* manager_;
    ID3D11DeviceContext* context_;
    ID3DX11Effect* effect_ = nullptr;
    ID3DX11EffectTechnique* technique_ = nullptr;
    ID3D11InputLayout* layout_ = nullptr;
    EffectHandlesDX11<kDecalVariableCount> handles_;
};

} // namespace Marova
