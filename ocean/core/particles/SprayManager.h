#pragma once
// The graphics-neutral base of the crest spray: it turns the FFT water
// model's crest points into particle start positions around the camera,
// repeating the wave tile over the nine tiles about the camera, thinning the
// candidates at random and stopping at a budget, then starts them in the
// particle system the renderer made and draws it. The renderers' spray
// managers make the system and hand over each view's records.
#include <Marova/MemObject.h>
#include <Marova/SprayPoint.h>
#include <Marova/UserShaderList.h>
#include <Marova/Vector3.h>

#include "ParticleSystem.h"

#include <cstdint>

namespace Marova {

class Camera;
struct SeaFrame;
class Environment;
class ProjectedGrid;
class Stream;
struct SprayBounds;

class SprayManager : public MemObject {
public:
    // Reads the spray settings; lengths are divided by the unit scale.
    explicit SprayManager(Environment* environment);
    // Deletes the particle system.
    virtual ~SprayManager();

    SprayManager(const SprayManager&) = delete;
    SprayManager& operator=(const SprayManager&) = delete;

    virtual void SetupContext(Stream* context, Camera* camera);
    // False without grid or environment; otherwise keeps the grid.
    virtual bool Initialize(ProjectedGrid* grid);
    // bounds may be null (no limit).
    virtual bool DrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds, Stream* context,
                            Camera* camera) = 0;
    virtual void D3D9DeviceLost();
    virtual void D3D9DeviceReset();
    virtual std::uint64_t GetParticleShader(Stream* context, Camera* camera) = 0;
    virtual bool ReloadShaders(const UserShaderList& userShaders);

    // Replaces positions with the particle start points for the camera: the
    // water model's crest points (fetched into points) in each visible tile
    // around the camera, moved by the lead vector times the position lead,
    // culled by distance, frustum and bounds, and kept when a random draw
    // is a multiple of the sparsity, until more than the budget are kept.
    // False when spray is off or there is no environment, grid or FFT water
    // model; true (with no positions) when the camera is too high or sees
    // no tile.
    bool GenerateSprays(ParticleSystem::PositionList& positions, SprayPointVector& points, const Vector3& lead,
                        const SprayBounds* bounds, Camera* camera);
    // The frame's crest spray: generates the start points (into positions,
    // with the points as scratch) leading along the waves' travel, starts
    // them in the particle system at the wind's speed times the velocity,
    // sized by the wind where so configured, and draws the whole ring (it
    // has no expiry: the shader fades old particles). context goes to the
    // particle system. Needs the environment, grid and particle system;
    // false when GenerateSprays is.
    bool EmitAndDrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds,
                           ParticleSystem::PositionList& positions, SprayPointVector& points, void* context,
                           Camera* camera);

    Environment* GetEnvironment() const { return environment_; }
    ProjectedGrid* GetGrid() const { return grid_; }
    ParticleSystem* GetParticleSystem() const { return particleSystem_; }

    bool IsEnabled() const { return enabled_; }
    int GetMaximumSprays() const { return maximumSprays_; }
    float GetDirectionVariance() const { return directionVariance_; }
    float GetVelocity() const { return velocity_; }
    float GetVelocityVariance() const { return velocityVariance_; }
    float GetPositionVariance() const { return positionVariance_; }
    float GetParticleSize() const { return particleSize_; }
    float GetParticleSizeVariance() const { return particleSizeVariance_; }
    float GetSizeReferenceSpeed() const { return sizeReferenceSpeed_; }
    bool GetScaleSprayWithWind() const { return scaleSprayWithWind_; }
    float GetTransparency() const { return transparency_; }
    float GetOriginDepth() const { return originDepth_; }
    float GetGravity() const { return gravity_; }
    float GetCullDistance() const { return cullDistance_; }
    float GetPositionLead() const { return positionLead_; }
    int GetSparsity() const { return sparsity_; }
    int GetBudget() const { return budget_; }
    double GetTileSizeX() const { return tileSizeX_; }
    double GetTileSizeY() const { return tileSizeY_; }

protected:
    Environment* environment_;                  // not owned
    ProjectedGrid* grid_ = nullptr;             // not owned
    ParticleSystem* particleSystem_ = nullptr;  // owned; made by the renderer
    bool enabled_ = false;
    int maximumSprays_ = 10000;                 // kept for the renderers
    float directionVariance_ = 0.2f;
    float velocity_ = 0.7f;
    float velocityVariance_ = 0.5f;
    float positionVariance_ = 0.2f;
    float particleSize_ = 1.3f;
    float particleSizeVariance_ = 0.3f;
    float sizeReferenceSpeed_ = 10.0f;
    bool scaleSprayWithWind_ = true;
    float transparency_ = 1.0f;
    float originDepth_ = 0.8f;
    float gravity_ = 9.81f;
    float cullDistance_ = 1000.0f;
    float positionLead_ = 0.5f;
    int sparsity_ = 4;
    int budget_ = 10;
    double tileSizeX_ = 1024.0;
    double tileSizeY_ = 1024.0;
};

} // namespace Marova
