#include "GodRaysFXContainerOpenGL.h"

#include "opengl/base/EffectProgramOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/ProgramUniformBlocksOpenGL.h"
#include "opengl/base/ShaderContainerOpenGL.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "GodRaysOpenGL.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "godrays/GodRaysParameters.h"
#include "base/ShaderFileNames.h"

namespace Marova {

namespace {

const char* const kGodRaysUniformNames[GodRaysUniformTableGL::SLOT_COUNT] = {
    "mvProj", "spacing", "origin", "extinction", "viewer", "sunDir", "basis", "invBasis", "displacementMap",
    "slopeFoamMap", "textureSize", "visibility", "viewDir", "sunColor", "fade",
};

bool IsSampler(int slot)
{
    return slot == GodRaysUniformTableGL::DISPLACEMENT_MAP || slot == GodRaysUniformTableGL::SLOPE_FOAM_MAP;
}

void ToFloats(const Matrix3& m, float out[9])
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) out[row * 3 + column] = static_cast<float>(m.elem[row][column]);
}

// A texture the water model hands over as a void pointer holding its name.
GLuint TextureName(void* texture) { return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture)); }

} // namespace

GodRaysFXContainerGL::GodRaysFXContainerGL(Stream* stream, Camera* camera, GodRaysOpenGL* owner)
    : stream_(stream), camera_(camera), owner_(owner)
{
    for (std::int32_t& slot : uniforms_.slots) slot = -1;
    Build();
}

GodRaysFXContainerGL::~GodRaysFXContainerGL()
{
    delete shaders_;
    delete parameterBlock_;
    delete textureHandleBlock_;
}

const GLCapabilities* GodRaysFXContainerGL::Capabilities() const
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(owner_ ? owner_->GetEnvironment() : nullptr);
    return environmentGL ? environmentGL->GetCapabilities() : nullptr;
}

GLuint GodRaysFXContainerGL::GetProgram() const { return shaders_ ? shaders_->GetProgram() : 0; }

bool GodRaysFXContainerGL::Build()
{
    Environment* environment = owner_ ? owner_->GetEnvironment() : nullptr;
    const GLCapabilities* caps = Capabilities();
    if (!environment || !caps) return false;

    EffectProgramDescription description;
    description.vertexFile = GetGodRaysShaderFileName(environment, false);
    description.fragmentFile = GetGodRaysShaderFileName(environment, true);
    description.commonFile = "godrays-common.glsl";
    description.failureMessage = "One or more GodRays' shaders failed to load/compile";
    description.labelPrefix = "GodRaysOpenGL::";
    delete shaders_;
    shaders_ = BuildEffectProgram(environment, description);
    const GLuint program = GetProgram();
    if (!program) return false;

    positionAttribute_ = GLFunctions().glGetAttribLocation ? GLFunctions().glGetAttribLocation(program, "position") : -1;
    const OpenGLUtils::UniformLookup samplers = OpenGLUtils::ChooseUniformLookup(*caps);
    const OpenGLUtils::UniformLookup values = OpenGLUtils::ChooseValueLookup(*caps);
    for (int slot = 0; slot < GodRaysUniformTableGL::SLOT_COUNT; ++slot)
        uniforms_.slots[slot] =
            OpenGLUtils::LookupUniform(IsSampler(slot) ? samplers : values, program, kGodRaysUniformNames[slot]);

    CreateProgramUniformBlocks(*caps, EnvironmentGL::Get(environment), program, 0, parameterBlock_,
                               textureHandleBlock_);
    return true;
}

bool GodRaysFXContainerGL::SetParameters(const GodRaysParameters& parameters, Camera* camera)
{
    const GLCapabilities* caps = Capabilities();
    Environment* environment = owner_ ? owner_->GetEnvironment() : nullptr;
    const GLuint program = GetProgram();
    if (!program || !caps || !camera || !environment) return false;
    Stream* stream = stream_;
    stream->UseProgram(program);
    const UniformBlockData block = parameterBlock_ ? parameterBlock_->GetSystemBlock() : UniformBlockData();
    const bool programUniforms = caps->programUniforms != 0;
    const std::int32_t* slot = uniforms_.slots;
    auto set1f = [&](int s, double v) {
        OpenGLUtils::SetUniform1f(program, slot[s], static_cast<float>(v), block, programUniforms, stream);
    };
    auto set3f = [&](int s, const Vector3& v) {
        OpenGLUtils::SetUniform3f(program, slot[s], static_cast<float>(v.x), static_cast<float>(v.y),
                                  static_cast<float>(v.z), block, programUniforms, stream);
    };
    auto setMatrix3 = [&](int s, const Matrix3& m) {
        float values[9];
        ToFloats(m, values);
        OpenGLUtils::SetUniformMatrix3(program, slot[s], values, block, programUniforms, stream);
    };

    float mvProj[16];
    camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix()).ToFloatArray(mvProj);
    OpenGLUtils::SetUniformMatrix4(program, slot[GodRaysUniformTableGL::MV_PROJ], mvProj, block, programUniforms,
                                   stream);
    set1f(GodRaysUniformTableGL::SPACING, parameters.spacing);
    set3f(GodRaysUniformTableGL::ORIGIN, parameters.origin);
    set3f(GodRaysUniformTableGL::EXTINCTION,
          Vector3(parameters.extinction[0], parameters.extinction[1], parameters.extinction[2]));
    set3f(GodRaysUniformTableGL::VIEWER, parameters.viewer);
    set3f(GodRaysUniformTableGL::SUN_DIR, parameters.sunDirection);
    setMatrix3(GodRaysUniformTableGL::BASIS, parameters.basis);
    setMatrix3(GodRaysUniformTableGL::INV_BASIS, parameters.inverseBasis);
    OpenGLUtils::SetUniform2f(program, slot[GodRaysUniformTableGL::TEXTURE_SIZE], parameters.textureSize[0],
                              parameters.textureSize[1], block, programUniforms, stream);
    set1f(GodRaysUniformTableGL::VISIBILITY, environment->GetBelowWaterVisibility());
    set3f(GodRaysUniformTableGL::VIEW_DIR, parameters.viewDirection);
    set3f(GodRaysUniformTableGL::SUN_COLOR, parameters.sunColor);
    set1f(GodRaysUniformTableGL::FADE, parameters.visibility);

    if (caps->hasUBOs) {
        if (caps->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream);
        if (parameterBlock_) parameterBlock_->Bind(0, stream);
        if (caps->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Bind(1, stream);
    }
    const TextureBindingGL binding(*caps, program, textureHandleBlock_, stream);
    binding.Bind(TextureName(owner_->GetDisplacementTexture()), GL_TEXTURE_2D, GL_TEXTURE0,
                 slot[GodRaysUniformTableGL::DISPLACEMENT_MAP]);
    binding.Bind(TextureName(owner_->GetSlopeFoamTexture()), GL_TEXTURE_2D, GL_TEXTURE1,
                 slot[GodRaysUniformTableGL::SLOPE_FOAM_MAP]);
    if (caps->hasUBOs && parameterBlock_) parameterBlock_->Upload(stream);
    return true;
}

void GodRaysFXContainerGL::FinishDraw()
{
    const GLCapabilities* caps = Capabilities();
    if (!caps) return;
    if (caps->hasUBOs) {
        if (caps->bindlessUBOs) {
            OpenGLUtils::DisableUniformBufferUnifiedMemory(stream_);
        } else {
            if (parameterBlock_) parameterBlock_->Unbind(0, stream_);
            if (caps->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Unbind(1, stream_);
        }
    }
    if (!caps->bindlessTextures) {
        OpenGLUtils::UnbindTexture2D(GL_TEXTURE1, stream_);
        OpenGLUtils::UnbindTexture2D(GL_TEXTURE0, stream_);
    }
}

} // namespace Marova
