#pragma once
// One Direct3D 9 particle system: a vertex buffer of point-sprite particles
// (start position relative to the floating origin and start time; velocity
// and size in pixels) filled when particles start, drawn with the particle
// effect it is given (not owned). Start replaces every particle; StartMultiple
// appends one particle per point to the buffer as a ring.
#include <HalvaneD3D9/d3dx9.h>

#include "particles/ParticleSystem.h"

namespace Marova {

class ProjectedGrid;

class ParticleSystemDirectX9 : public ParticleSystem {
public:
    explicit ParticleSystemDirectX9(Environment* environment);
    ~ParticleSystemDirectX9() override;

    // Keeps the effect and looks its parameters up.
    void SetEffect(ID3DXEffect* effect);
    // bufferSource is the projected grid; texture the spray texture.
    bool Initialize(void* bufferSource, int particleCount, std::uint64_t texture) override;
    bool Start(double time, double lifetime, const Vector3& direction, float directionVariance, float speed,
               float speedVariance, const Vector3& position, float positionVariance, float size, float sizeVariance,
               void* context, Camera* camera) override;
    bool StartMultiple(double time, const PositionList& positions, const Vector3& direction, float directionVariance,
                       float speed, float speedVariance, float positionVariance, float size, float sizeVariance,
                       void* context, Camera* camera) override;
    bool SetupState(double time, const SeaFrame& frame, void* context, Camera* camera) override;
    bool Draw(void* context, Camera* camera) override;
    bool RestoreState(void* context) override;

    IDirect3DVertexBuffer9* GetVertexBuffer() const { return buffer_; }
    int GetParticleCount() const { return count_; }

    static constexpr int kVertexBytes = 32;

    enum Parameter {
        kModelView, kMvProj, kProjection, kG, kTime, kSprayTexture, kLightColor, kTransparency, kCameraPos,
        kHeightMap, kHeightMapMatrix, kHasHeightMap, kInvSizeFactor, kRefOffset, kFogColor, kFogDensity,
        kParameterCount
    };

private:
    IDirect3DDevice9* Device() const;
    // The height in pixels particle sizes are scaled by: the camera's
    // viewport, else the device's.
    float ViewportHeight(const Camera* camera) const;
    void WriteParticle(float* vertex, const Vector3& position, const Vector3& origin, const Vector3& direction,
                       float directionVariance, float speed, float speedVariance, float size, float sizeVariance,
                       double time);
    double Random(double variance) const;

    IDirect3DVertexBuffer9* buffer_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    ID3DXEffect* effect_ = nullptr;  // not owned
    D3DXHANDLE handles_[kParameterCount] = {};
    IDirect3DBaseTexture9* texture_ = nullptr;  // not owned
    ProjectedGrid* grid_ = nullptr;             // not owned
    int count_ = 0;
    float viewportHeight_ = 1.0f;  // of the last start, in pixels
    bool passOpen_ = false;  // this system's SetupState began the effect's pass
};

} // namespace Marova
