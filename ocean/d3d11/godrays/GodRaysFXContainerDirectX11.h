#pragma once
// The god-rays effect of one device context and camera: loaded on the first
// draw (a failed load refuses every later draw), its variables, and the
// lattice drawn with the owner's buffers and states.
#include "d3d11/base/EffectHandlesDirectX11.h"

#include <HalvaneD3D11/d3dx11effect.h>

#include <Marova/MemObject.h>

#include "godrays/GodRaysParameters.h"

namespace Marova {

class Camera;
class GodRaysDirectX11;

// The values every renderer's god-ray program takes
// (godrays/GodRaysParameterList.inc), then the water model's textures.
enum GodRaysVariable {
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) kRays##Id,
#include "godrays/GodRaysParameterList.inc"
    kRaysDisplacementMap, kRaysSlopeFoamMap, kRaysVariableCount
};

extern const EffectVariableSpec kGodRaysVariables[kRaysVariableCount];

class GodRaysFXContainerDirectX11 : public MemObject {
public:
    GodRaysFXContainerDirectX11(ID3D11DeviceContext* context, GodRaysDirectX11* owner, Camera* camera);
    ~GodRaysFXContainerDirectX11();

    GodRaysFXContainerDirectX11(const GodRaysFXContainerDirectX11&) = delete;
    GodRaysFXContainerDirectX11& operator=(const GodRaysFXContainerDirectX11&) = delete;

    bool Draw(const GodRaysParameters& parameters, UINT vertexStride, Camera* camera);

    ID3DX11Effect* GetEffect() const { return effect_; }
    bool LoadAttempted() const { return loadAttempted_; }

private:
    bool Load();
    bool SetParameters(const GodRaysParameters& parameters, Camera* camera);

    ID3D11DeviceContext* context_;
    GodRaysDirectX11* owner_;
    Camera* camera_;
    ID3DX11Effect* effect_ = nullptr;
    ID3DX11EffectTechnique* technique_ = nullptr;
    ID3D11InputLayout* layout_ = nullptr;
    EffectHandlesDX11<kRaysVariableCount> handles_;
    bool loadAttempted_ = false;
    bool loaded_ = false;
};

} // namespace Marova
