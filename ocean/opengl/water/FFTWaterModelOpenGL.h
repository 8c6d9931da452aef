#pragma once
// The FFT water model on OpenGL: the wave field reaches the grid's shaders
// through two float textures (displacement; slopes and foam, mipmapped) that
// the CPU transform's results are uploaded into every frame, or that a GPU
// back-end writes itself. It also sets the water uniforms on the grid's
// programs and keeps each camera's copy of the host's height map, read back
// at once or through two pixel-pack buffers guarded by fences.
#include "opengl/grid/ContainerUniformRecordsOpenGL.h"

#include "water/FFTWaterModel.h"

#include <cstdint>

namespace Marova {

class EffectContainerGL;
class FFTWaterModelOpenGL;

// One program's water uniforms (water/WaterParameterList.inc): location or
// block offset, -1 absent.
struct FFTWaterUniformTableGL {
    enum Slot {
#define MAROVA_WATER_PARAMETER(Id, Name, Kind) k##Id,
#include "water/WaterParameterList.inc"
        kSlotCount
    };
    std::int32_t slots[kSlotCount];
};

struct FFTWaterUniformsGL : public MemObject {
    EffectContainerGL* container = nullptr;
    FFTWaterUniformTableGL grid;
    FFTWaterUniformTableGL patch;
    FFTWaterModelOpenGL* model = nullptr;
};

// The asynchronous read-back state of one height-map copy.
struct HeightMapPixelBuffers : public MemObject {
    std::uint32_t buffers[2] = {0, 0};
    void* fences[2] = {nullptr, nullptr};     // GLsync
    std::uint8_t mapped[2] = {0, 0};
    std::uint8_t filled[2] = {0, 0};
    int current = 0;
    // Per buffer, so that neither the data nor the matrix of one read-back is
    // taken for the other's.
    float* mappedData[2] = {nullptr, nullptr};
    Matrix4 pendingMatrices[2];               // world-to-texture of each read-back
};

class FFTWaterModelOpenGL : public FFTWaterModel {
public:
    FFTWaterModelOpenGL(Environment* environment, WaterModelType type, int quality);
    ~FFTWaterModelOpenGL() override;

    // The OpenGL grid hands its EffectContainerGL where these take a
    // context; the typed forms below say so.
    void SetupContext(Stream* context) override;
    bool Initialize(const WaterModelInitRecord& record, bool directUpload) override;
    bool PrepShaders(double time, Stream* context, Camera* camera) override;
    // The time of the last PrepShaders.
    bool PrepPatchShaders(Stream* context, Camera* camera) override;
    void ReloadShaders() override;
    void CopyHeightMap(std::uint64_t heightMap, const Matrix4& worldToTexture, void* context,
                       Camera* camera) override;
    float SampleHeightMap(const Vector3& point, float defaultValue, Camera* camera) override;
    bool HasHeightMap(Camera* camera) override;
    void RemoveCamera(Camera* camera) override;

    // The container's record, made on first use.
    FFTWaterUniformsGL* FindUniforms(EffectContainerGL* container);
    bool PrepGridShaders(double time, EffectContainerGL* container, Camera* camera);
    bool PrepPatchShaders(double time, EffectContainerGL* container, Camera* camera);

    std::uint32_t GetDisplacementTexture() const { return displacementName_; }
    std::uint32_t GetSlopeFoamTexture() const { return slopeFoamName_; }
    bool UsesPixelBuffers() const { return usePixelBuffers_; }
    std::size_t GetRecordCount() const { return records_.GetSize(); }

private:
    bool CreateTextures();
    bool Prepare(double time, EffectContainerGL* container, Camera* camera, bool patch);
    static void ReleasePixelBuffers(HeightMapCopy* copy);

    std::uint32_t displacementName_ = 0;
    std::uint32_t slopeFoamName_ = 0;
    // The arrays' generation the textures hold: the grid's programs each
    // prepare the textures, and a frame's arrays are uploaded once.
    std::uint64_t uploadedGeneration_ = ~std::uint64_t(0);
    bool hasFramebufferObjects_ = true;
    bool usePixelBuffers_ = false;
    ContainerUniformRecordsGL<FFTWaterUniformsGL> records_;
};

} // namespace Marova
