#pragma once
// The god-ray program of one (stream, camera) pair: its uniform entries (the
// god-ray program's uniforms carry no "marv_" prefix) and blocks, set from
// the lattice placement of each frame.
#include "opengl/base/OpenGLHeaders.h"

#include <cstdint>

namespace Marova {

class Camera;
class GodRaysOpenGL;
class ShaderContainerGL;
class Stream;
class UniformBufferGL;
struct GLCapabilities;
struct GodRaysParameters;

// The god-ray program's entries: the values every renderer's god-ray program
// takes (godrays/GodRaysParameterList.inc), then the water model's textures.
// Each holds a uniform location, or its byte offset in the parameter block;
// -1 absent.
struct GodRaysUniformTableGL {
    enum Slot {
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) k##Id,
#include "godrays/GodRaysParameterList.inc"
        kDisplacementMap, kSlopeFoamMap, kSlotCount
    };
    std::int32_t slots[kSlotCount];
};

class GodRaysFXContainerGL {
public:
    // Builds the program at once (its failure leaves it 0).
    GodRaysFXContainerGL(Stream* stream, Camera* camera, GodRaysOpenGL* owner);
    ~GodRaysFXContainerGL();

    GodRaysFXContainerGL(const GodRaysFXContainerGL&) = delete;
    GodRaysFXContainerGL& operator=(const GodRaysFXContainerGL&) = delete;

    // False ("One or more GodRays' shaders failed to load/compile") when a
    // shader cannot be made, or when the program does not link.
    bool Build();
    // Program, uniforms and the water model's textures for a draw; false
    // (nothing set) without a program.
    bool SetParameters(const GodRaysParameters& parameters, Camera* camera);
    // Unbinds the blocks and textures SetParameters bound.
    void FinishDraw();

    GLuint GetProgram() const;
    int GetPositionAttribute() const { return positionAttribute_; }
    const GodRaysUniformTableGL& GetUniforms() const { return uniforms_; }

private:
    const GLCapabilities* Capabilities() const;

    Stream* stream_;
    Camera* camera_;
    GodRaysOpenGL* owner_;
    ShaderContainerGL* shaders_ = nullptr;
    int positionAttribute_ = -1;
    GodRaysUniformTableGL uniforms_;
    UniformBufferGL* parameterBlock_ = nullptr;
    UniformBufferGL* textureHandleBlock_ = nullptr;
};

} // namespace Marova
