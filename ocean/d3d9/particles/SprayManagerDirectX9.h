#pragma once
// The crest spray on Direct3D 9: one particle system fed with the crest
// points of the FFT waves, drawn with the particle effect and spray texture
// this manager owns.
#include <HalvaneD3D9/d3dx9.h>

#include "particles/SprayManager.h"

namespace Marova {

class ParticleSystemDirectX9;

class SprayManagerDirectX9 : public SprayManager {
public:
    explicit SprayManagerDirectX9(Environment* environment);
    ~SprayManagerDirectX9() override;

    bool Initialize(ProjectedGrid* grid) override;
    bool DrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds, Stream* context,
                    Camera* camera) override;
    void D3D9DeviceLost() override;
    void D3D9DeviceReset() override;
    std::uint64_t GetParticleShader(Stream* context, Camera* camera) override;
    bool ReloadShaders(const UserShaderList& userShaders) override;

    ParticleSystemDirectX9* GetSystem() const;

private:
    ID3DXEffect* effect_ = nullptr;
    IDirect3DTexture9* texture_ = nullptr;
    ParticleSystem::PositionList emissionPoints_;
    SprayPointVector waterModelPoints_;
};

} // namespace Marova
