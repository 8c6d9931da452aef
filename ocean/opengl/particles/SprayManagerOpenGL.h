#pragma once
// Crest spray on OpenGL: each frame the graphics-neutral spray manager turns
// the FFT water model's breaking crests around the camera into particle
// start points, which go into one particle system used as a ring (new
// particles overwrite the oldest) and the whole ring is drawn. One particle
// program container per (stream, camera).
#include "ParticleShaderSettingsOpenGL.h"

#include "base/ContextDataMap.h"
#include "particles/SprayManager.h"

#include <cstdint>
#include <utility>

namespace Marova {

class PSFXContainerOpenGL;

class SprayManagerOpenGL : public SprayManager {
public:
    SprayManagerOpenGL(Environment* environment, const UserShaderList& userShaders);
    ~SprayManagerOpenGL() override;

    void SetupContext(Stream* context, Camera* camera) override;
    // The base settings, the spray texture ("Couldn't load spray texture"
    // when missing) and the ring's particle system.
    bool Initialize(ProjectedGrid* grid) override;
    // Emits this frame's crest particles and draws the ring; false when spray
    // cannot be generated (spray off, no FFT water model) or nothing is set up.
    bool DrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds, Stream* context,
                    Camera* camera) override;
    std::uint64_t GetParticleShader(Stream* context, Camera* camera) override;
    bool ReloadShaders(const UserShaderList& userShaders) override;

    // The pair's container, made on first use; null without a stream.
    PSFXContainerOpenGL* FindContainer(Stream* context, Camera* camera);
    std::size_t GetContainerCount() const { return containers_.GetSize(); }
    const ParticleShaderSettings& GetSettings() const { return settings_; }
    std::uint32_t GetSprayTexture() const { return sprayTexture_; }

private:
    using PairKey = std::pair<Stream*, Camera*>;

    std::uint32_t sprayTexture_ = 0;
    ParticleShaderSettings settings_;
    ContextDataMap<PairKey, PSFXContainerOpenGL> containers_;
};

} // namespace Marova
