#pragma once
// Rain and sleet: drops of several sizes whose numbers follow an exponential
// drop-size distribution of the rate, each size falling at its own speed and
// drawn as a streak, a quad stretched along the drop's motion during the
// exposure and turned toward the viewer. Within a size the particles form up
// to ten groups, each drawn with its own image of the drop's oscillation.
// Two draw paths: the particles in view as quads in one vertex buffer, a
// draw per group, or one bindless instanced draw per size fed with
// per-particle records.
#include "Precipitation.h"

#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class GPUBuffer;
class OffsetTable;
class ParticleQuad;
class ParticleQuadBatch;
class PrecipitationShaderConstantLocations;

class StreakPrecipitation : public Precipitation {
public:
    // Bytes of one instance record: offset from the camera (3 floats), image
    // index (int32), colour (4 floats).
    static constexpr unsigned kRecordBytes = 32;

    ~StreakPrecipitation() override;

    void SetIntensity(double rate) override;
    void Draw(double dt, const Color& light, Camera* camera) override;

    int GetSizeCount() const { return static_cast<int>(binCounts.size()); }
    int GetBinCount(int size) const { return binCounts[static_cast<std::size_t>(size)]; }
    double GetFallSpeed(int size) const { return fallSpeeds[static_cast<std::size_t>(size)]; }
    double GetDropSize(int size) const { return dropSizes[static_cast<std::size_t>(size)]; }
    int GetMaxParticles() const { return maxParticles; }
    double GetMaxIntensity() const { return maxIntensity; }
    const WkVector<Vector3>& GetParticles() const { return particles; }
    const Vector3& GetCameraMotion() const { return cameraMotion; }
    bool IsInstanced() const { return instanced; }
    void* GetStreakTexture(int index) const { return streakTextures[static_cast<std::size_t>(index)]; }

protected:
    // What differs between the kinds: the key prefix ("rain"), the owner of
    // the quad buffers ("Rain"), the drop sizes in millimetres, the number
    // of streak images and the names of the two GPU buffers.
    struct Kind {
        const char* keyPrefix;
        const char* owner;
        const double* sizesMm;
        int sizeCount;
        int imageCount;
        const char* texturesBufferName;
        const char* particlesBufferName;
        OffsetTable* table;
    };

    // Reads the kind's keys (max particles, max intensity, visibility
    // multiplier, minimum pixels, max rendered particles, streak width
    // multiplier, streak frame time, camera coordinates, near clip, volume
    // radius, depth flags). The subclass finishes construction with Build.
    StreakPrecipitation(const FrameContext* context, ThreadCameraStreamData* stream, const Kind& kind);
    // Inside the stream's force-immediate bracket: the quad buffers and the
    // particles seeded around the camera, the images, and on the instanced
    // path the GPU buffers.
    void Build(const Vector3& cameraPosition, const PrecipitationShaderConstantLocations* instancedLocations,
               bool repeatImages, const char* imageDebugName);

    void Seed(const Vector3& cameraPosition) override;

    // The file of streak image index (view class x 10 + oscillation, or the
    // oscillation alone for a kind with ten images).
    virtual void ImageFileName(int index, char* name, std::size_t size) const = 0;
    // The first image of a view class (0 to 4).
    virtual int ImageBase(int viewClass) const = 0;
    // The streak colour of an image lit by the light; its alpha is replaced
    // by the size's.
    virtual Color ImageColor(int image, const Color& light) const = 0;
    // The alpha of drop size i whose streak is streakLength long.
    virtual double SizeAlpha(int size, double streakLength) const = 0;
    // Before a size is drawn (the rain's oscillation runs through the
    // texture matrix) and after the last.
    virtual void BeginSize(int size, double t) {}
    virtual void EndSizes() {}
    // Settings read again every frame.
    virtual void RereadSettings() {}

    // Moves the run of particles by step; one that left the shell comes back
    // at a random offset around the camera, shifted back by the relative motion.
    void MoveRun(std::size_t first, int count, const Vector3& step, const Vector3& relative, const Vector3& camera);

    int maxParticles = 100000;
    double maxIntensity = 30.0;
    bool streakCameraCoords = false;
    double streakFrameTime = 0.0;
    // The streak is exposed for the time step when the streak frame time is
    // not above 0 (rain); otherwise only for the streak frame time (sleet).
    bool streakFallsBackToStep = true;
    double visibilityMultiplier = 1.0;
    double minimumPixels = 5.0;
    int maxRenderedParticles = 3000;
    float streakWidthMultiplier = 1.0f;
    // A size whose alpha is not above it is skipped.
    double alphaThreshold = 0.0;
    double velocityFactor = 1.0;
    double cachedIntensity = -1.0;
    double cachedVisibilityTerm = -1.0;
    WkVector<int> binCounts;
    WkVector<double> sizesMm;
    WkVector<double> dropSizes;
    WkVector<double> fallSpeeds;
    WkVector<void*> streakTextures;
    WkVector<Vector3> particles;
    // The instanced path's quad, or the other path's batch.
    ParticleQuad* quad = nullptr;
    ParticleQuadBatch* batch = nullptr;
    GPUBuffer* texturesBuffer = nullptr;
    GPUBuffer* particlesBuffer = nullptr;
    const PrecipitationShaderConstantLocations* locations = nullptr;
    bool instanced = false;
    Vector3 previousCameraPosition;
    Vector3 cameraMotion;
    Vector3 cameraVelocities[10];
    int ringIndex = 0;
    bool ringFull = false;
    Kind kind;

private:
    // The run's particles in view, at most the batch's capacity, drawn with
    // a call per group of one image and colour.
    void DrawRunBatched(void* program, std::size_t first, int count, int base, const Color& sizeColor,
                        const Color& light, const Matrix4& orientation, const Matrix4& scale, double margin,
                        const View& view);
    void DrawRunInstanced(void* program, std::size_t first, int count, int base, const Color& sizeColor,
                          const Color& light, const Matrix4& orientation, const Matrix4& scale, const View& view);
    void UpdateCameraMotion(double dt, double t, const Vector3& camera);
};

// The streak images' view class: 4 when the fall is seen within 10 degrees
// of end-on, then 3, 2 and 1 within 30, 50 and 70 degrees (strictly), else 0.
int StreakViewClass(Vector3 fall, Vector3 view);
// Counts, fall speeds and sizes of the drop sizes d_i (millimetres) for a
// clamped rate: weights 8000 exp(-0.041 I^-0.21 d_i), counts the integer
// parts of the weights' shares of maxParticles x I / maxIntensity, speeds
// (3.778 d_i)^0.67 x speedFactor, sizes d_i, both times the unit scale.
// False, with the counts as they were, for a rate so small (below about
// 1e-20 mm/h) that every weight is 0: such a rate forms no drops.
bool ComputeDropSizes(double rate, const double* sizesMm, int count, int maxParticles, double maxIntensity,
                      double speedFactor, int* counts, double* speeds, double* sizes);
// The visibility distance in rain or sleet, 11.6 I^-0.63 (kilometres, times
// the multiplier and unit scale), and its extinction term 3.91 / (v x 1000) / 1.3.
void ComputeRainVisibility(double rate, double multiplier, double* visibility, double* term);

} // namespace Welkara
