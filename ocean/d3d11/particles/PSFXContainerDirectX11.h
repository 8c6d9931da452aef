#pragma once
// The particle effect of one device context and camera, with its variables
// and input layout, the buffers of each particle system drawn on it, and the
// scratch lists the crest spray search fills.
#include "d3d11/base/EffectHandlesDirectX11.h"

#include <HalvaneD3D11/d3dx11effect.h>

#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>
#include <Marova/SprayPoint.h>

#include "particles/ParticleSystem.h"

#include <map>

namespace Marova {

class Camera;
struct SeaFrame;
class Environment;
class ParticleSystemDirectX11;
struct ParticleBuffersDirectX11;

enum ParticleVariable {
    PARTICLE_MV_PROJ, PARTICLE_MODEL_VIEW, PARTICLE_INV_MODEL_VIEW, PARTICLE_HEIGHT_MAP_MATRIX, PARTICLE_G,
    PARTICLE_LIGHT_COLOR, PARTICLE_CAMERA_POS, PARTICLE_REF_OFFSET, PARTICLE_FOG_COLOR, PARTICLE_TIME,
    PARTICLE_TRANSPARENCY, PARTICLE_HAS_HEIGHT_MAP, PARTICLE_FOG_DENSITY, PARTICLE_SPRAY_TEXTURE, PARTICLE_HEIGHT_MAP,
    PARTICLE_VARIABLE_COUNT
};

extern const EffectVariableSpec kParticleVariables[PARTICLE_VARIABLE_COUNT];

class PSFXContainerDirectX11 : public MemObject {
public:
    // environment: where the owner keeps its environment (it may be detached).
    PSFXContainerDirectX11(ID3D11DeviceContext* context, Environment* const* environment);
    ~PSFXContainerDirectX11();

    PSFXContainerDirectX11(const PSFXContainerDirectX11&) = delete;
    PSFXContainerDirectX11& operator=(const PSFXContainerDirectX11&) = delete;

    ID3DX11Effect* GetEffect() const { return effect_; }
    ID3DX11EffectTechnique* GetTechnique() const { return technique_; }
    ID3D11InputLayout* GetLayout() const { return layout_; }
    ID3D11DeviceContext* GetContext() const { return context_; }
    // The system's buffers on this context, found or added (not yet made).
    ParticleBuffersDirectX11* GetBuffers(const ParticleSystemDirectX11* system);
    ParticleSystem::PositionList& GetSprayPositions() { return sprayPositions_; }
    SprayPointVector& GetSprayPoints() { return sprayPoints_; }

    // The per-frame values for the system (its transparency and texture) and camera.
    void SetParameters(double time, const SeaFrame& frame, const ParticleSystemDirectX11& system, Camera* camera);
    // The camera's offset and gravity, pass 0, and the layout.
    bool Apply(const ParticleSystemDirectX11& system, Camera* camera);
    void RestoreBlend();

private:
    void Build();

    ID3D11DeviceContext* context_;
    Environment* const* environment_;
    ID3DX11Effect* effect_ = nullptr;
    ID3DX11EffectTechnique* technique_ = nullptr;
    ID3D11InputLayout* layout_ = nullptr;
    EffectHandlesDX11<PARTICLE_VARIABLE_COUNT> handles_;
    using BufferMap = std::map<const ParticleSystemDirectX11*, ParticleBuffersDirectX11*,
                               std::less<const ParticleSystemDirectX11*>,
                               MarovaAllocator<std::pair<const ParticleSystemDirectX11* const, ParticleBuffersDirectX11*>>>;
    BufferMap buffers_;
    ParticleSystem::PositionList sprayPositions_;
    SprayPointVector sprayPoints_;
};

} // namespace Marova
