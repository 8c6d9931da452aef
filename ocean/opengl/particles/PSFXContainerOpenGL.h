#pragma once
// The particle program of one (stream, camera) pair of an owner (the wake
// manager's sprays or the crest spray): the linked program with its uniform
// table, vertex layout and uniform blocks, the shared vertex buffer of the
// owner's systems and, for batched drawing, the per-system alpha buffer.
// Particles are evaluated in the vertex shader from their start data and the
// time, so per frame only uniforms change.
#include "opengl/base/OpenGLUtils.h"
#include "BufferContainerOpenGL.h"

#include <Marova/MarovaAllocator.h>
#include <Marova/SprayPoint.h>
#include <Marova/Vector3.h>

#include <cstdint>
#include <memory>

namespace Marova {

class Camera;
struct SeaFrame;
class Environment;
class ParticleSystemOpenGL;
class ShaderContainerGL;
class Stream;
class UniformBufferGL;
struct GLCapabilities;
struct ParticleShaderSettings;

// The particle program's uniforms: location, or byte offset in
// "marv_ShaderParameters_UBO" with uniform blocks; -1 when absent.
struct UniLocs {
    enum Slot {
        MODELVIEW, MV_PROJ, TIME, GRAVITY, PARTICLE_TEXTURE, LIGHT_COLOR, TRANSPARENCY, CAMERA_POS, HEIGHT_MAP,
        HAS_HEIGHT_MAP, HEIGHT_MAP_MATRIX, INV_SIZE_FACTOR, SEA_LEVEL, HAS_USER_HEIGHT_MAP,
        HEIGHT_MAP_RANGE_OFFSET, REF_OFFSET, FOG_DENSITY, FOG_COLOR, SLOT_COUNT
    };
    std::int32_t slots[SLOT_COUNT];
};

// The GLSL name of a slot.
const char* GetParticleUniformName(int slot);

class PSFXContainerOpenGL {
public:
    using PositionList = std::vector<Vector3, MarovaAllocator<Vector3>>;

    // Builds the program (a failure leaves it 0), then the shared vertex
    // buffer and, when batched, the alpha buffer of one float per system.
    PSFXContainerOpenGL(Stream* stream, const ParticleShaderSettings& settings);
    ~PSFXContainerOpenGL();

    PSFXContainerOpenGL(const PSFXContainerOpenGL&) = delete;
    PSFXContainerOpenGL& operator=(const PSFXContainerOpenGL&) = delete;

    // False ("One or more SprayManager shaders failed to load/compile" or
    // "Expected particle uniforms not found.") when the program is unusable
    // or lacks a uniform it must have.
    bool Build();

    // Program, uniforms, textures and blend state for drawing the systems of
    // a batch; nothing without a program or the system's environment.
    void SetupState(double time, const SeaFrame& frame, const ParticleSystemOpenGL& system, Camera* camera);
    // Geometry of the slice and the systems' alphas (count of them); false
    // without a program or environment.
    bool PrepareDraw(const BufferForParticleSystemOpenGL& slice, bool pointSprites, const float* transparencies,
                     int count, Camera* camera, const Environment* environment);
    void RestoreState(const ParticleSystemOpenGL& system);

    GLuint GetProgram() const;
    Stream* GetStream() const { return stream_; }
    const ParticleShaderSettings& GetSettings() const { return settings_; }
    BufferContainerOpenGL* GetBufferContainer() const { return buffers_.get(); }
    // Batched only: one alpha per live system, in draw order.
    GLBuffer* GetInstanceBuffer() const { return instanceBuffer_.get(); }
    const UniLocs& GetUniforms() const { return uniforms_; }
    const AttributeList& GetVertexAttributes() const { return vertexAttributes_; }
    int GetInstanceAttributeIndex() const { return instanceAttributeIndex_; }
    UniformBufferGL* GetParameterBlock() const { return parameterBlock_; }

    // The crest spray's emission points and the water model's crest points,
    // kept per view.
    PositionList& GetSprayPositions() { return sprayPositions_; }
    SprayPointVector& GetSprayPoints() { return sprayPoints_; }

private:
    const GLCapabilities* Capabilities() const;
    UniformBlockData Block() const;
    void LookupUniforms(GLuint program, const GLCapabilities& capabilities);
    void FillAttributes(GLuint program);

    Stream* stream_;
    PositionList sprayPositions_;
    SprayPointVector sprayPoints_;
    UniformBufferGL* parameterBlock_ = nullptr;
    UniformBufferGL* textureHandleBlock_ = nullptr;
    const ParticleShaderSettings& settings_;
    UniLocs uniforms_;
    AttributeList vertexAttributes_;
    ShaderContainerGL* shaders_ = nullptr;
    std::unique_ptr<BufferContainerOpenGL> buffers_;
    std::unique_ptr<GLBuffer> instanceBuffer_;
    int instanceAttributeIndex_ = -1;
    AttributeList instanceAttributes_;
};

} // namespace Marova
