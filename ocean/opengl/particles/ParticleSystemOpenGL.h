#pragma once
// One particle system on OpenGL: its particles' start data in its slice of
// the program container's shared vertex buffer, one vertex per particle
// (point sprites) or six (a quad of two triangles). Particles fly
// ballistically in the vertex shader from that data and the time since the
// process-wide particle time origin, so the CPU writes them only when they
// are emitted. The context of the drawing operations is the
// PSFXContainerOpenGL of the view.
#include "opengl/base/OpenGLHeaders.h"

#include "particles/ParticleSystem.h"

#include <cstdint>

namespace Marova {

class BufferForParticleSystemOpenGL;
class ProjectedGrid;
class PSFXContainerOpenGL;

class ParticleSystemOpenGL : public ParticleSystem {
public:
    explicit ParticleSystemOpenGL(Environment* environment);
    ~ParticleSystemOpenGL() override;

    // bufferSource: the ProjectedGrid. False without texture or grid.
    bool Initialize(void* bufferSource, int particleCount, std::uint64_t texture) override;
    // Rewrites every particle around the position and uploads the slice.
    bool Start(double time, double lifetime, const Vector3& direction, float directionVariance, float speed,
               float speedVariance, const Vector3& position, float positionVariance, float size, float sizeVariance,
               void* context, Camera* camera) override;
    // Writes one particle per position from the particle cursor on, as a
    // ring, and uploads only those. No positions start nothing, the time
    // origin included (false).
    bool StartMultiple(double time, const PositionList& positions, const Vector3& direction,
                       float directionVariance, float speed, float speedVariance, float positionVariance, float size,
                       float sizeVariance, void* context, Camera* camera) override;
    bool SetupState(double time, const SeaFrame& frame, void* context, Camera* camera) override;
    bool Draw(void* context, Camera* camera) override;
    bool RestoreState(void* context) override;

    GLuint GetTexture() const { return texture_; }
    int GetParticleCount() const { return particleCount_; }
    bool UsesPointSprites() const { return pointSprites_; }
    int GetVerticesPerParticle() const { return verticesPerParticle_; }
    GLenum GetPrimitive() const { return pointSprites_ ? GL_POINTS : GL_TRIANGLES; }
    // The first vertex of the system's particles in the shared buffer.
    int GetFirstVertex() const;

private:
    struct Emission {
        Vector3 position;  // world
        Vector3 velocity;
        float size;        // pre-multiplied by the viewport width and zoom
    };

    // Draws the random offsets, direction and size of one particle.
    bool Emit(const Vector3& centre, bool flatten, const Vector3& up, const Vector3& direction,
              float directionVariance, float speed, float speedVariance, float positionVariance, float size,
              float sizeVariance, int viewportWidth, Emission& out) const;
    // The particle's vertices at dst, positions relative to the floating origin.
    void WriteParticle(std::uint8_t* dst, const Emission& particle, const Vector3& floatingOrigin, float startTime,
                       int viewportWidth) const;

    ProjectedGrid* grid_ = nullptr;
    GLuint texture_ = 0;
    int particleCount_ = 0;
    bool pointSprites_ = false;
    int verticesPerParticle_ = 6;
};

} // namespace Marova
