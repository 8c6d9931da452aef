/*
 * Builds the GL program that draws decals on one stream and feeds it its values. Build links the
 * program, fills the slot table by name and creates the uniform blocks; the constructor runs it at
 * once. SetupFrame then makes the program current, binds the blocks and writes the values the
 * frame's decals share, and SetDecalParameters copies those and adds one decal's own before
 * uploading. SetupFrame therefore has to run before the first SetDecalParameters of a frame, and
 * both do nothing without a program.
 */
#include "DecalsFXContainerOpenGL.h"

#include "opengl/base/EffectProgramOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/ProgramUniformBlocksOpenGL.h"
#include "opengl/base/ShaderContainerOpenGL.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/base/UniformWriterOpenGL.h"
#include "DecalManagerOpenGL.h"
#include "DecalOpenGL.h"

#include "decals/DecalDrawParameters.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/ShaderFileNames.h"

#include <cstring>

namespace Marova {

namespace {

// The order must match DecalUniformTableGL::Slot, because Build pairs name and slot by index. The
// shared list is included in both places and stays in step by itself; the names after it are
// matched by hand. The macro joins "marv_" to each listed name as adjacent string literals, while
// "position" stays bare since it names a vertex attribute.
const char* const kDecalUniformNames[DecalUniformTableGL::kSlotCount] = {
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) "marv_" Name,
#include "decals/DecalParameterList.inc"
    "marv_decalTexture", "marv_decalMatrix", "marv_depthTexture", "marv_mvProj", "marv_depthRange", "marv_alpha",
    "marv_lightColor", "position", "marv_colorUVOffset", "marv_up",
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
    // Build can return before it fills the table, so every slot starts as absent;
    // GetPositionAttribute then reports -1 rather than an indeterminate value.
    for (std::int32_t& slot : uniforms_.slots) slot = -1;
    Build();
    // Read directly from the context current at construction, not through the stream, and kept
    // from then on: a later change of the GL depth range does not reach the shader. Without this
    // query the range stays 0 to 1.
    if (manager_ && manager_->GetDepthRange()) glGetFloatv(GL_DEPTH_RANGE, depthRange_);
}

DecalsFXContainerOpenGL::~DecalsFXContainerOpenGL()
{
    // Some of these may still be null after a Build that stopped early; deleting null does
    // nothing.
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
    // Also guards the use of manager_ below, since GetEnvironment returns null when there is no
    // manager.
    if (!environment || !caps) return false;

    EffectProgramDescription description;
    description.vertexFile = GetDecalShaderFileName(environment, false);
    description.fragmentFile = GetDecalShaderFileName(environment, true);
    description.commonFile = "decal-common.glsl";
    description.defines = "#define DECAL_SHADER\n";
    description.failureMessage = "One or more DecalManager shaders failed to load/compile";
    description.labelPrefix = "DecalManagerOpenGL::";
    description.extraShaders = manager_->GetUserShaders();
    // The old program goes first, so Build can be called again. If the new one fails, GetProgram
    // gives 0 and the setters return early, which keeps slots of the former program from being
    // used.
    delete shaders_;
    shaders_ = BuildEffectProgram(environment, description);
    const GLuint program = GetProgram();
    if (!program) return false;

    // Textures and plain values are looked up separately: a value may resolve to a byte offset in
    // the parameter block, while a texture's entry is found by its own rule.
    const OpenGLUtils::UniformLookup samplers = OpenGLUtils::ChooseUniformLookup(*caps);
    const OpenGLUtils::UniformLookup values = OpenGLUtils::ChooseValueLookup(*caps);
    for (int slot = 0; slot < DecalUniformTableGL::kSlotCount; ++slot) {
        const char* name = kDecalUniformNames[slot];
        // An attribute is not a uniform, so this slot needs its own query; it is -1 if the entry
        // point is not loaded or the program has no such active attribute.
        if (slot == DecalUniformTableGL::kPositionAttribute)
            uniforms_.slots[slot] =
                GLFunctions().glGetAttribLocation ? GLFunctions().glGetAttribLocation(program, name) : -1;
        else
            uniforms_.slots[slot] = OpenGLUtils::LookupUniform(
                slot == DecalUniformTableGL::kDecalTexture || slot == DecalUniformTableGL::kDepthTexture ? samplers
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
    // With a parameter block the value slots are offsets into its system copy; an empty block
    // stands for the case where they are plain uniform locations.
    const UniformBlockData block = parameterBlock_ ? parameterBlock_->GetSystemBlock() : UniformBlockData();
    const bool programUniforms = caps->programUniforms != 0;
    const std::int32_t* slot = uniforms_.slots;

    // Binding point 0 takes the parameters and 1 the texture handles, the latter just with
    // bindless textures. Unified memory is switched on before either Bind.
    if (caps->hasUBOs) {
        if (caps->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream);
        if (parameterBlock_) parameterBlock_->Bind(0, stream);
        if (caps->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Bind(1, stream);
    }
    // Has to precede the writes: without program uniforms, GL sets a uniform on whichever program
    // is current.
    stream->UseProgram(program);

    const UniformWriterGL write{program, slot, block, programUniforms, stream};
    // The viewport is passed as a callable, so GL is asked for it only if the computation calls
    // it.
    const DecalCameraConstants c = ComputeDecalCameraConstants(*manager_, *camera, false, [] {
        int viewport[4];
        OpenGLUtils::GetCameraViewport(nullptr, viewport);
        return Vector4(viewport[0], viewport[1], viewport[2], viewport[3]);
    });
// Expands to one write per list entry: Kind picks the writer's method and Field the member of c,
// so an entry of kind Point becomes write.Point(slot, c.Field).
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) write.Kind(DecalUniformTableGL::k##Id, c.Field);
#include "decals/DecalParameterList.inc"

    // The depth texture uses unit 0 and each decal's texture unit 1, so binding a decal's texture
    // leaves this one in place for the whole frame.
    if (depthTexture) {
        const TextureBindingGL binding(*caps, program, textureHandleBlock_, stream);
        binding.Bind(depthTexture, GL_TEXTURE_2D, GL_TEXTURE0, slot[DecalUniformTableGL::kDepthTexture]);
    }
    write.Point(DecalUniformTableGL::kUp, camera->GetUpVector());
    // Nothing is uploaded here. In a parameter block these values wait in the system copy until
    // SetDecalParameters takes them along.
    write.Pair(DecalUniformTableGL::kDepthRange, ParameterPair{depthRange_[0], depthRange_[1]});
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
    // Stays null without a parameter block, and then there is nothing to upload at the end.
    std::uint8_t* staging = nullptr;
    if (parameterBlock_) {
        staging = parameterBlock_->NextBlock();
        if (staging) {
            // The whole system copy goes in first, so the values from SetupFrame travel with each
            // decal; the writes below replace just the decal's own entries.
            std::memcpy(staging, parameterBlock_->GetSystemCopy(), static_cast<std::size_t>(parameterBlock_->GetSize()));
            block = UniformBlockData(staging, parameterBlock_->GetSize());
        }
    }

    const DecalDrawParameters parameters = ComputeDecalDrawParameters(*manager_, decal, *camera);
    SetMatrix4(program, slot[DecalUniformTableGL::kMvProj], parameters.mvProj, block, programUniforms, stream);
    SetMatrix4(program, slot[DecalUniformTableGL::kDecalMatrix], parameters.decalMatrix, block, programUniforms,
               stream);
    const float* offset = decal.GetColorUVOffset();
    OpenGLUtils::SetUniform2f(program, slot[DecalUniformTableGL::kColorUVOffset], offset[0], offset[1], block,
                              programUniforms, stream);

    const auto texture = static_cast<GLuint>(decal.GetTexture());
    if (!caps->bindlessTextures) {
        // An empty block is passed because a sampler's slot is a location, not an offset; -1 means
        // the program does not use the texture.
        if (slot[DecalUniformTableGL::kDecalTexture] != -1)
            OpenGLUtils::BindTexture2DSampler(texture, GL_TEXTURE1, program, slot[DecalUniformTableGL::kDecalTexture],
                                              UniformBlockData(), programUniforms, stream);
    } else {
        const TextureBindingGL binding(*caps, program, textureHandleBlock_, stream);
        binding.Bind(texture, GL_TEXTURE_2D, GL_TEXTURE1, slot[DecalUniformTableGL::kDecalTexture]);
    }

    OpenGLUtils::SetUniform1f(program, slot[DecalUniformTableGL::kAlpha], decal.GetAlpha(), block, programUniforms,
                              stream);
    // Ambient light fills the first three components and the fourth is fixed at 1, as the decal's
    // opacity travels separately in kAlpha: (0.2, 0.3, 0.4) is sent as (0.2, 0.3, 0.4, 1).
    const Vector3& ambient = environment->GetAmbientLight();
    OpenGLUtils::SetUniform4f(program, slot[DecalUniformTableGL::kLightColor], static_cast<float>(ambient.x),
                              static_cast<float>(ambient.y), static_cast<float>(ambient.z), 1.0f, block,
                              programUniforms, stream);
    // The decal's texture was bound on unit 1; going back to unit 0 keeps later binds from landing
    // there.
    if (!caps->bindlessTextures) stream->ActiveTexture(GL_TEXTURE0);
    // Must stay last: a value written to the staging copy after this would miss the upload.
    if (staging) parameterBlock_->UploadBlock(stream, staging);
}

} // namespace Marova
