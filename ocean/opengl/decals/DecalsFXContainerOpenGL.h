#pragma once
// The decal program of one (stream, camera) pair: its uniform entries, the
// parameter block (each decal gets a staging copy of it, so a recording
// stream keeps every decal's values) and the depth range the surface is
// reconstructed with.
#include "opengl/base/OpenGLHeaders.h"
#include "opengl/base/OpenGLUtils.h"

#include <cstdint>

namespace Marova {

class Camera;
class DecalManagerOpenGL;
class DecalOpenGL;
class Environment;
class ShaderContainerGL;
class Stream;
class UniformBufferGL;
struct GLCapabilities;

// The decal program's entries: the camera's values every renderer's decal
// program takes (decals/DecalParameterList.inc), then the OpenGL program's
// own. Each holds a uniform location, or its byte offset in
// "marv_ShaderParameters_UBO"; the position attribute's location; -1 absent.
struct DecalUniformTableGL {
    enum Slot {
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) k##Id,
#include "decals/DecalParameterList.inc"
        kDecalTexture, kDecalMatrix, kDepthTexture, kMvProj, kDepthRange, kAlpha, kLightColor, kPositionAttribute,
        kColorUVOffset, kUp, kSlotCount
    };
    std::int32_t slots[kSlotCount];
};

class DecalsFXContainerOpenGL {
public:
    // Builds the program (its failure leaves it 0) and reads the depth range.
    DecalsFXContainerOpenGL(Stream* stream, DecalManagerOpenGL* manager);
    ~DecalsFXContainerOpenGL();

    DecalsFXContainerOpenGL(const DecalsFXContainerOpenGL&) = delete;
    DecalsFXContainerOpenGL& operator=(const DecalsFXContainerOpenGL&) = delete;

    // False ("One or more DecalManager shaders failed to load/compile") when
    // a shader cannot be made, or when the program does not link.
    bool Build();
    // The values shared by every decal of a frame: the view, the viewport,
    // the ocean's depth texture, fog.
    void SetupFrame(GLuint depthTexture, Camera* camera);
    void ResetBlocks();
    // One decal's box transform, decal matrix, texture and colour.
    void SetDecalParameters(const DecalOpenGL& decal, Camera* camera);

    GLuint GetProgram() const;
    int GetPositionAttribute() const { return uniforms_.slots[DecalUniformTableGL::kPositionAttribute]; }
    const DecalUniformTableGL& GetUniforms() const { return uniforms_; }
    Stream* GetStream() const { return stream_; }

private:
    const GLCapabilities* Capabilities() const;
    Environment* GetEnvironment() const;

    DecalManagerOpenGL* manager_;
    Stream* stream_;
    ShaderContainerGL* shaders_ = nullptr;
    DecalUniformTableGL uniforms_;
    UniformBufferGL* parameterBlock_ = nullptr;
    UniformBufferGL* textureHandleBlock_ = nullptr;
    float depthRange_[2] = {0.0f, 1.0f};
};

} // namespace Marova
