#pragma once
// One ring of spray particles on Direct3D 11. Each particle is a 32-byte
// point vertex: its start position relative to the floating origin, its
// start time relative to the particle time origin, its velocity and size;
// the particle effect flies it under gravity. A burst (Start) replaces the
// whole ring; StartMultiple appends one particle per position. "context" is
// the PSFXContainerDirectX11 of the device context and camera drawn on.
#include <HalvaneD3D11/d3d11.h>

#include "particles/ParticleSystem.h"

namespace Marova {

class ProjectedGrid;
class PSFXContainerDirectX11;
struct ParticleBuffersDirectX11;

class ParticleSystemDirectX11 : public ParticleSystem {
public:
    explicit ParticleSystemDirectX11(Environment* environment);
    ~ParticleSystemDirectX11() override;

    // bufferSource is the grid (its near clip picks the depth test), texture
    // the spray texture's view (not owned); false without either.
    bool Initialize(void* bufferSource, int particleCount, std::uint64_t texture) override;
    bool Start(double time, double lifetime, const Vector3& direction, float directionVariance, float speed,
               float speedVariance, const Vector3& position, float positionVariance, float size, float sizeVariance,
               void* context, Camera* camera) override;
    bool StartMultiple(double time, const PositionList& positions, const Vector3& direction, float directionVariance,
                       float speed, float speedVariance, float positionVariance, float size, float sizeVariance,
                       void* context, Camera* camera) override;
    bool SetupState(double time, const SeaFrame& frame, void* context, Camera* camera) override;
    // The whole ring, every time.
    bool Draw(void* context, Camera* camera) override;
    bool RestoreState(void* context) override;

    int GetParticleCount() const { return particleCount_; }
    ID3D11ShaderResourceView* GetTextureView() const { return texture_; }
    ID3D11DepthStencilState* GetDepthState() const { return depthState_; }
    ID3D11RasterizerState* GetRasterizerState() const { return rasterizerState_; }
    ID3D11BlendState* GetBlendState() const { return blendState_; }

private:
    bool CreateStates();
    // The container's buffers for this system, made on first use.
    ParticleBuffersDirectX11* Buffers(PSFXContainerDirectX11* container);
    // U(a): uniform in [-a, a] from the environment's generator.
    double Jitter(double amplitude) const;

    ProjectedGrid* grid_ = nullptr;
    ID3D11ShaderResourceView* texture_ = nullptr;
    int particleCount_ = 0;
    ID3D11DepthStencilState* depthState_ = nullptr;
    ID3D11RasterizerState* rasterizerState_ = nullptr;
    ID3D11BlendState* blendState_ = nullptr;
};

} // namespace Marova
