#pragma once
// Snow: six flake sizes (1 to 6 mm) that all fall at the speed of wet or of
// dry snow, drift with the wind the more the larger they are, and are drawn
// as textured squares that keep a random orientation each or face the
// camera, in a fixed colour. Dry and wet snow share the object; the manager
// sets its wetness before every intensity change.
#include "Precipitation.h"

#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class GPUBuffer;
class ParticleQuad;
class ParticleQuadBatch;
class PrecipitationShaderConstantLocations;

class Snow : public Precipitation {
public:
    static constexpr int kSizes = 6;

    // Reads the "snow-..." keys, loads "snow/Snowflake.TGA" and seeds around
    // the camera.
    Snow(const FrameContext* context, const Vector3& cameraPosition, ThreadCameraStreamData* stream);
    ~Snow() override;

    void SetIntensity(double rate) override;
    void Draw(double dt, const Color& light, Camera* camera) override;

    void SetWet(bool isWet) { wet = isWet; }
    bool IsWet() const { return wet; }
    // Flakes of a size (the integer part is drawn).
    double GetBinCount(int size) const { return binCounts[size]; }
    double GetFallSpeed() const { return fallSpeed; }
    double GetDropSize(int size) const { return dropSizes[size]; }
    int GetMaxParticles() const { return maxParticles; }
    // Each flake's rotation, with its position as the translation.
    const WkVector<Matrix4>& GetParticles() const { return particles; }

protected:
    void Seed(const Vector3& cameraPosition) override;

private:
    // The run's flakes in view, at most the batch's capacity, with one draw.
    void DrawRunBatched(void* program, std::size_t first, int count, const Matrix4& facing, const Matrix4& scale,
                        double margin, const View& view);
    void DrawRunInstanced(void* program, std::size_t first, int count, const Matrix4& facing, const Matrix4& scale,
                          const View& view);

    // The instanced path's quad, or the other path's batch.
    ParticleQuad* quad = nullptr;
    ParticleQuadBatch* batch = nullptr;
    bool wet = false;
    int maxParticles = 100000;
    int maxRenderedParticles = 3000;
    double maxIntensity = 3.0;
    double visibilityMultiplier = 1.0;
    double lambda = 1.6;
    double sizeMultiplier = 1.0;
    GPUBuffer* matricesBuffer = nullptr;
    WkVector<Matrix4> particles;
    double binCounts[kSizes] = {};
    double dropSizes[kSizes] = {};
    double fallSpeed = 0.0;
    double minimumPixels = 5.0;
    void* flakeTexture = nullptr;
    Vector3 previousCameraPosition;
    bool cachedWet = false;
    double cachedIntensity = -1.0;
    double cachedVisibilityTerm = -1.0;
    double wetVelocity = 2.0;
    double dryVelocity = 1.0;
    bool rotate = true;
    Color color{0.8f, 0.8f, 0.8f, 1.0f};
    const PrecipitationShaderConstantLocations* locations = nullptr;
    bool instanced = false;
};

} // namespace Welkara
