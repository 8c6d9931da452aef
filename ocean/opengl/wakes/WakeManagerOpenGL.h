#pragma once
// Wakes on OpenGL. Before each grid or patch draw the wake disturbances the
// camera sees (circular waves, Kelvin wakes, propeller-wash segments and
// leeward dampeners) are written, up to fixed counts, into the uniform arrays
// of the grid's programs or into their "marv_WakeParameters" block, with the
// wake displacement texture; the wake sprays are particle systems, one set
// per (stream, camera), drawn in one batch. The context the grid hands the
// wake operations is its EffectContainerGL; the sprays take the host's
// stream.
#include "opengl/particles/ParticleShaderSettingsOpenGL.h"
#include "WakeUniformsOpenGL.h"

#include "base/ContextDataMap.h"
#include "wakes/WakeManager.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Marova {

class EffectContainerGL;
class ParticleSystemFactory;
class ParticleSystemManagerFactory;
class PSFXContainerOpenGL;
class UniformBufferGL;
class WakeSprayContextData;
class WaterDisturbance;

// One view's wake sprays: the particle program container and the systems.
struct WakeSprayRecordGL {
    ~WakeSprayRecordGL();

    PSFXContainerOpenGL* container = nullptr;
    WakeSprayContextData* sprays = nullptr;
};

// The values one upload wrote, for the counts.
struct WakeUploadCounts {
    int circularWaves = 0;
    int kelvinWakes = 0;
    int propWashes = 0;
    int leewardDampeners = 0;
    double reach = 0.0;  // how far from the camera they reach (0: none written)
};

class WakeManagerOpenGL : public WakeManager {
public:
    WakeManagerOpenGL(Environment* environment, double unitScale, const UserShaderList& userShaders);
    ~WakeManagerOpenGL() override;

    // context: the grid's EffectContainerGL. Makes its uniform record and
    // the spray record of (its stream, camera).
    void SetupContext(Stream* context, Camera* camera) override;
    // The grid and basis, the four maximum counts, the leeward dampening
    // strength and the four wake textures (false at the first one missing).
    bool Initialize(ProjectedGrid* grid, const Matrix3& basis) override;
    bool PrepShaders(Stream* context, Camera* camera) override;
    bool PrepPatchShaders(Stream* context, Camera* camera) override;
    std::uint64_t GetParticleShader(Stream* context, Camera* camera) override;
    // Starts the queued sprays the camera sees and draws the live ones.
    void DrawSprays(double time, const SeaFrame& frame, Stream* context, Camera* camera) override;
    bool ReloadShaders(const UserShaderList& userShaders) override;

    // The container's record, made on first use; null without a container or
    // OpenGL capabilities.
    WakeUniformsGL* FindUniforms(EffectContainerGL* container);
    // The pair's spray record, made on first use; null without a stream.
    WakeSprayRecordGL* FindSprays(Stream* context, Camera* camera);
    std::size_t GetUniformRecordCount() const { return uniformRecords_.GetSize(); }
    std::size_t GetSprayRecordCount() const { return sprayRecords_.GetSize(); }

    const ParticleShaderSettings& GetParticleSettings() const { return particleSettings_; }
    std::uint32_t GetSprayTexture() const { return sprayTexture_; }
    std::uint32_t GetDisplacementTexture() const { return displacementTexture_; }
    float GetLeewardDampeningStrength() const { return leewardDampeningStrength_; }
    bool IsBatched() const { return batched_; }
    // How far from the camera the disturbances the last grid program was
    // given reach (0: none).
    double GetGridWakeReach() const { return gridWakeReach_; }

private:
    using PairKey = std::pair<Stream*, Camera*>;

    bool LoadTextures();
    bool Prepare(EffectContainerGL* container, Camera* camera, bool patch);
    WakeUploadCounts Upload(GLuint program, const WakeUniformArraysGL& arrays, const WakeScalarTableGL& scalars,
                            UniformBufferGL* block, Stream* stream, Camera* camera);
    WakeSprayRecordGL* MakeSprayRecord(Stream* stream);

    std::uint32_t sprayTexture_ = 0;
    std::uint32_t displacementTexture_ = 0;
    float leewardDampeningStrength_ = 0.1f;
    ContextDataMap<EffectContainerGL*, WakeUniformsGL> uniformRecords_;
    ContextDataMap<PairKey, WakeSprayRecordGL> sprayRecords_;
    ParticleShaderSettings particleSettings_;
    bool batched_ = true;
    double gridWakeReach_ = 0.0;
    std::unique_ptr<ParticleSystemFactory> systemFactory_;
    std::unique_ptr<ParticleSystemManagerFactory> managerFactory_;
};

} // namespace Marova
