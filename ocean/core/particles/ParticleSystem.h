#pragma once
// The graphics-neutral base of one particle system: a batch of spray
// particles started together that lives until a common expiry time. The
// renderers implement starting and drawing; "context" is the renderer's own
// per-view record. Particle coordinates are kept small by a floating origin.
#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>
#include <Marova/Vector3.h>

#include <cstdint>
#include <vector>

namespace Marova {

class Camera;
class Environment;
struct SeaFrame;

class ParticleSystem : public MemObject {
public:
    using PositionList = std::vector<Vector3, MarovaAllocator<Vector3>>;

    // Reads "particles-pure-additive-blend", "alpha-mask" and
    // "particles-traditional-blend" (all false by default).
    explicit ParticleSystem(Environment* environment);
    virtual ~ParticleSystem();

    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // bufferSource is the renderer's buffer owner or device.
    virtual bool Initialize(void* bufferSource, int particleCount, std::uint64_t texture) = 0;
    // One burst from a point; replaces every particle of the system.
    virtual bool Start(double time, double lifetime, const Vector3& direction, float directionVariance, float speed,
                       float speedVariance, const Vector3& position, float positionVariance, float size,
                       float sizeVariance, void* context, Camera* camera) = 0;
    // One particle per position, written from the particle cursor on.
    virtual bool StartMultiple(double time, const PositionList& positions, const Vector3& direction,
                               float directionVariance, float speed, float speedVariance, float positionVariance,
                               float size, float sizeVariance, void* context, Camera* camera) = 0;
    // The frame gives the height map the particles stand on.
    virtual bool SetupState(double time, const SeaFrame& frame, void* context, Camera* camera) = 0;
    virtual bool Draw(void* context, Camera* camera) = 0;
    virtual bool RestoreState(void* context) = 0;

    // Sets the expiry for particles thrown up from height h at vertical speed
    // v under this system's gravity: the start time plus the smaller of the
    // time they take to fall back to h and the lifetime with a jitter in
    // [-0.1, 0.1]. Returns that jittered lifetime; 0 (and expiry 0) when the
    // fall has no solution.
    double ComputeLifetime(double startTime, double height, double verticalSpeed, double lifetime);

    // The origin particle positions are stored relative to, and the camera's
    // offset from it: flat worlds use the world origin; round worlds round
    // each camera coordinate to a multiple of 100000. Nothing without
    // environment or camera.
    static void ComputeFloatingOrigin(Vector3& origin, Vector3& offset, const Camera* camera,
                                      const Environment* environment);

    // The origin of particle times, one for the process (0 until set): the
    // first burst of any system sets it to its time, and start times are kept
    // relative to it so that floats hold them precisely. Not guarded.
    static double GetTimeOrigin();
    static void SetTimeOriginOnFirstStart(double time);

    // Live while the time is below the expiry and the expiry is above 0.
    bool IsLive(double time) const { return time < expiryTime_ && expiryTime_ > 0.0; }
    double GetExpiryTime() const { return expiryTime_; }
    void SetExpiryTime(double time) { expiryTime_ = time; }
    Environment* GetEnvironment() const { return environment_; }
    int GetParticleCursor() const { return particleCursor_; }
    float GetAlpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    float GetGravity() const { return gravity_; }
    void SetGravity(float gravity) { gravity_ = gravity; }
    bool IsPureAdditiveBlend() const { return pureAdditiveBlend_; }
    bool HasAlphaMask() const { return alphaMask_; }
    bool IsTraditionalBlend() const { return traditionalBlend_; }
    int GetDrawOffset() const { return drawOffset_; }
    void SetDrawOffset(int offset) { drawOffset_ = offset; }

protected:
    double expiryTime_ = 0.0;
    Environment* environment_;   // not owned
    int particleCursor_ = 0;
    float alpha_ = 1.0f;
    float gravity_ = 9.81f;
    bool pureAdditiveBlend_ = false;
    bool alphaMask_ = false;
    bool traditionalBlend_ = false;
    int drawOffset_ = -1;        // -1: from the start
};

} // namespace Marova
