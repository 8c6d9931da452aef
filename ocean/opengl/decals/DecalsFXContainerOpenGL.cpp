#include "DecalsFXContainerOpenGL.h"

#include "opengl/base/EffectProgramOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/ProgramUniformBlocksOpenGL.h"
#include "opengl/base/ShaderContainerOpenGL.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "DecalManagerOpenGL.h"
#include "DecalOpenGL.h"

#include "decals/DecalDrawParameters.h"
#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/ShaderFileNames.h"

#include <cstring>

namespace Marova {

namespace {

const char* const kDecalUniformNames[DecalUniformTableGL::SLOT_COUNT] = {
    "marv_inverseView", "marv_decalTexture", "marv_decalMatrix", "marv_depthTexture", "marv_mvProj",
    "marv_inverseViewport", "marv_projMatrix", "marv_viewport", "marv_inverseProjection", "marv_depthRange",
    "marv_depthOffset", "marv_alpha", "marv_lightColor", "position", "marv_colorUVOffset", "marv_up",
    "marv_fogDensity", "marv_fogColor",
};

void SetMatrix4(GLuint program, int location, const Matrix4& m, const UniformBlockData& block, bool programUniforms,
                Stream* stream)
{
    float values[16];
    m.ToFloatArray(values);
    OpenGLUtils::SetUniformMatrix4(program, location, values, block, programUniforms, stream);
}

} // namespace

DecalsFXContainerOpenGL::DecalsFXContainerOpenGL(Stream* stream, DecalManagerOpenGL* manager)
    : manager_(manager), stream_(stream)
{
    for (std::int32_t& slot : uniforms_.slots) slot = -1;
    Build();
    if (manager_ && manager_->GetDepthRange()) glGetFloatv(GL_DEPTH_RANGE, depthRange_);
}

DecalsFXContainerOpenGL::~DecalsFXContainerOpenGL()
{
    delete parameterBlock_;
    delete textureHandleBlock_;
    delete shaders_;
}

Environment* DecalsFXContainerOpenGL::GetEnvironment() const
{
    return manager_ ? manager_->GetEnvironment() : nullptr;
}

const GLCapabilities* DecalsFXContainerOpenGL::Capabilities() const
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(GetEnvironment());
    return environmentGL ? environmentGL->GetCapabilities() : nullptr;
}

GLuint DecalsFXContainerOpenGL::GetProgram() const { return shaders_ ? shaders_->GetProgram() : 0; }

bool DecalsFXContainerOpenGL::Build()
{
    Environment* environment = GetEnvironment();
    const GLCapabilities* caps = Capabilities();
    if (!environment || !caps) return false;

    EffectProgramDescription description;
    description.vertexFile = GetDecalShaderFileName(environment, false);
    description.fragmentFile = GetDecalShaderFileName(environment, true);
    description.commonFile = "decal-common.glsl";
    description.defines = "#define DECAL_SHADER\n";
    description.failureMessage = "One or more DecalManager shaders failed to load/compile";
    description.labelPrefix = "DecalManagerOpenGL::";
    description.extraShaders = manager_->GetUserShaders();
    delete shaders_;
    shaders_ = BuildEffectProgram(environment, description);
    const GLuint program = GetProgram();
    if (!program) return false;

    const OpenGLUtils::UniformLookup samplers = OpenGLUtils::ChooseUniformLookup(*caps);
    const OpenGLUtils::UniformLookup values = OpenGLUtils::ChooseValueLookup(*caps);
    for (int slot = 0; slot < DecalUniformTableGL::SLOT_COUNT; ++slot) {
        const char* name = kDecalUniformNames[slot];
        if (slot == DecalUniformTableGL::POSITION_ATTRIBUTE)
            uniforms_.slots[slot] =
                GLFunctions().glGetAttribLocation ? GLFunctions().glGetAttribLocation(program, name) : -1;
        else
            uniforms_.slots[slot] = OpenGLUtils::LookupUniform(
                slot == DecalUniformTableGL::DECAL_TEXTURE || slot == DecalUniformTableGL::DEPTH_TEXTURE ? samplers
                                                                                                         : values,
                program, name);
    }

    CreateProgramUniformBlocks(*caps, EnvironmentGL::Get(environment), program, 0, parameterBlock_,
                               textureHandleBlock_);
    return true;
}

void DecalsFXContainerOpenGL::ResetBlocks()
{
    if (parameterBlock_) parameterBlock_->ResetBlocks();
}

void DecalsFXContainerOpenGL::SetupFrame(GLuint depthTexture, Camera* camera)
{
    Environment* environment = GetEnvironment();
    const GLCapabilities* caps = Capabilities();
    const GLuint program = GetProgram();
    if (!environment || !caps || !camera || !program) return;
    Stream* stream = stream_;
    const UniformBlockData block = parameterBlock_ ? parameterBlock_->GetSystemBlock() : UniformBlockData();
    const bool programUniforms = caps->programUniforms != 0;
    const std::int32_t* slot = uniforms_.slots;

    if (caps->hasUBOs) {
        if (caps->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream);
        if (parameterBlock_) parameterBlock_->Bind(0, stream);
        if (caps->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Bind(1, stream);
    }
    stream->UseProgram(program);

    Matrix4 inverseView, inverseProjection;
    camera->GetModelviewMatrix().Inverse(inverseView, 1e-12);
    camera->GetProjectionMatrix().Inverse(inverseProjection, 1e-12);
    SetMatrix4(program, slot[DecalUniformTableGL::INVERSE_VIEW], inverseView, block, programUniforms, stream);
    SetMatrix4(program, slot[DecalUniformTableGL::PROJECTION], camera->GetProjectionMatrix(), block, programUniforms,
               stream);
    SetMatrix4(program, slot[DecalUniformTableGL::INVERSE_PROJECTION], inverseProjection, block, programUniforms,
               stream);

    if (depthTexture) {
        const TextureBindingGL binding(*caps, program, textureHandleBlock_, stream);
        binding.Bind(depthTexture, GL_TEXTURE_2D, GL_TEXTURE0, slot[DecalUniformTableGL::DEPTH_TEXTURE]);
    }

    int viewport[4];
    OpenGLUtils::GetCameraViewport(camera, viewport);
    OpenGLUtils::SetUniform2f(program, slot[DecalUniformTableGL::INVERSE_VIEWPORT],
                              viewport[2] > 0 ? 1.0f / viewport[2] : 0.0f, viewport[3] > 0 ? 1.0f / viewport[3] : 0.0f,
                              block, programUniforms, stream);
    OpenGLUtils::SetUniform4f(program, slot[DecalUniformTableGL::VIEWPORT], static_cast<float>(viewport[0]),
                              static_cast<float>(viewport[1]), static_cast<float>(viewport[2]),
                              static_cast<float>(viewport[3]), block, programUniforms, stream);

    const Vector3 up = camera->GetUpVector();
    OpenGLUtils::SetUniform3f(program, slot[DecalUniformTableGL::UP], static_cast<float>(up.x),
                              static_cast<float>(up.y), static_cast<float>(up.z), block, programUniforms, stream);
    OpenGLUtils::SetUniform2f(program, slot[DecalUniformTableGL::DEPTH_RANGE], depthRange_[0], depthRange_[1], block,
                              programUniforms, stream);
    OpenGLUtils::SetUniform1f(program, slot[DecalUniformTableGL::DEPTH_OFFSET], manager_->GetDepthOffset(), block,
                              programUniforms, stream);
    const Vector3& fog = environment->GetAboveWaterFogColor();
    OpenGLUtils::SetUniform3f(program, slot[DecalUniformTableGL::FOG_COLOR], static_cast<float>(fog.x),
                              static_cast<float>(fog.y), static_cast<float>(fog.z), block, programUniforms, stream);
    OpenGLUtils::SetUniform1f(program, slot[DecalUniformTableGL::FOG_DENSITY],
                              static_cast<float>(FogDensity(environment->GetAboveWaterVisibility())), block,
                              programUniforms, stream);
}

void DecalsFXContainerOpenGL::SetDecalParameters(const DecalOpenGL& decal, Camera* camera)
{
    Environment* environment = GetEnvironment();
    const GLCapabilities* caps = Capabilities();
    const GLuint program = GetProgram();
    if (!environment || !caps || !camera || !program) return;
    Stream* stream = stream_;
    const bool programUniforms = caps->programUniforms != 0;
    const std::int32_t* slot = uniforms_.slots;

    // Each decal writes its values into a staging copy of the frame's block.
    UniformBlockData block;
    std::uint8_t* staging = nullptr;
    if (parameterBlock_) {
        staging = parameterBlock_->NextBlock();
        if (staging) {
            std::memcpy(staging, parameterBlock_->GetSystemCopy(), static_cast<std::size_t>(parameterBlock_->GetSize()));
            block = UniformBlockData(staging, parameterBlock_->GetSize());
        }
    }

    const DecalDrawParameters parameters = ComputeDecalDrawParameters(*manager_, decal, *camera);
    SetMatrix4(program, slot[DecalUniformTableGL::MV_PROJ], parameters.mvProj, block, programUniforms, stream);
    SetMatrix4(program, slot[DecalUniformTableGL::DECAL_MATRIX], parameters.decalMatrix, block, programUniforms,
               stream);
    const float* offset = decal.GetColorUVOffset();
    OpenGLUtils::SetUniform2f(program, slot[DecalUniformTableGL::COLOR_UV_OFFSET], offset[0], offset[1], block,
                              programUniforms, stream);

    const auto texture = static_cast<GLuint>(decal.GetTexture());
    if (!caps->bindlessTextures) {
        if (slot[DecalUniformTableGL::DECAL_TEXTURE] != -1)
            OpenGLUtils::BindTexture2DSampler(texture, GL_TEXTURE1, program, slot[DecalUniformTableGL::DECAL_TEXTURE],
                                              UniformBlockData(), programUniforms, stream);
    } else {
        const TextureBindingGL binding(*caps, program, textureHandleBlock_, stream);
        binding.Bind(texture, GL_TEXTURE_2D, GL_TEXTURE1, slot[DecalUniformTableGL::DECAL_TEXTURE]);
    }

    OpenGLUtils::SetUniform1f(program, slot[DecalUniformTableGL::ALPHA], decal.GetAlpha(), block, programUniforms,
                              stream);
    const Vector3& ambient = environment->GetAmbientLight();
    OpenGLUtils::SetUniform4f(program, slot[DecalUniformTableGL::LIGHT_COLOR], static_cast<float>(ambient.x),
                              static_cast<float>(ambient.y), static_cast<float>(ambient.z), 1.0f, block,
                              programUniforms, stream);
    if (!caps->bindlessTextures) stream->ActiveTexture(GL_TEXTURE0);
    if (staging) parameterBlock_->UploadBlock(stream, staging);
}

} // namespace Marova
