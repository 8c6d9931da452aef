/*
 * Builds the god-ray program for one stream and camera pair and sets up GL around each draw with
 * it. The constructor runs Build, which links the program, looks up its entries and creates the
 * uniform blocks. SetParameters makes the program current, writes the frame's constants, binds the
 * blocks and the owner's two water textures and uploads; FinishDraw has to follow the draw to
 * release them. The environment, capabilities and textures are reached through the owner, which
 * must outlive the container.
 */
#include "GodRaysFXContainerOpenGL.h"

#include "opengl/base/EffectProgramOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/ProgramUniformBlocksOpenGL.h"
#include "opengl/base/ShaderContainerOpenGL.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/base/UniformWriterOpenGL.h"
#include "GodRaysOpenGL.h"

#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "godrays/GodRaysConstants.h"
#include "base/ShaderFileNames.h"

namespace Marova {

namespace {

// Index for index with GodRaysUniformTableGL::Slot. The shared list keeps its part in step; the
// two texture names must follow in the order of the enum's last entries.
const char* const kGodRaysUniformNames[GodRaysUniformTableGL::kSlotCount] = {
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) Name,
#include "godrays/GodRaysParameterList.inc"
    "displacementMap", "slopeFoamMap",
};

bool IsSampler(int slot)
{
    return slot == GodRaysUniformTableGL::kDisplacementMap || slot == GodRaysUniformTableGL::kSlopeFoamMap;
}

// A texture the water model hands over as a void pointer holding its name.
GLuint TextureName(void* texture) { return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture)); }

} // namespace

GodRaysFXContainerGL::GodRaysFXContainerGL(Stream* stream, Camera* camera, GodRaysOpenGL* owner)
    : stream_(stream), camera_(camera), owner_(owner)
{
    // Build may return before the lookups, so every entry starts as absent.
    for (std::int32_t& slot : uniforms_.slots) slot = -1;
    // The result is not kept: a failure shows later as GetProgram returning 0 and SetParameters
    // returning false.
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
    // Lets Build run again on the same container; after a failed rebuild GetProgram is 0, so the
    // old entries are not used for drawing.
    delete shaders_;
    shaders_ = BuildEffectProgram(environment, description);
    const GLuint program = GetProgram();
    if (!program) return false;

    // Kept outside the slot table, as it is an attribute and not a uniform. DrawRays tests it for
    // -1 before it uses it as an attribute index.
    positionAttribute_ = GLFunctions().glGetAttribLocation ? GLFunctions().glGetAttribLocation(program, "position") : -1;
    const OpenGLUtils::UniformLookup samplers = OpenGLUtils::ChooseUniformLookup(*caps);
    const OpenGLUtils::UniformLookup values = OpenGLUtils::ChooseValueLookup(*caps);
    for (int slot = 0; slot < GodRaysUniformTableGL::kSlotCount; ++slot)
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
    // Comes before the writes because, without program uniforms, GL applies them to the current
    // program.
    stream->UseProgram(program);
    const UniformBlockData block = parameterBlock_ ? parameterBlock_->GetSystemBlock() : UniformBlockData();
    const std::int32_t* slot = uniforms_.slots;
    const UniformWriterGL write{program, slot, block, caps->programUniforms != 0, stream};
    const GodRaysConstants c = ComputeGodRaysConstants(parameters, *camera, *environment);
// One write per list entry, with Kind naming the writer's method and Field the member of c.
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) write.Kind(GodRaysUniformTableGL::k##Id, c.Field);
#include "godrays/GodRaysParameterList.inc"

    // Point 0 holds the parameters and point 1 the texture handles; FinishDraw releases the same
    // two, so the numbers must agree.
    if (caps->hasUBOs) {
        if (caps->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream);
        if (parameterBlock_) parameterBlock_->Bind(0, stream);
        if (caps->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Bind(1, stream);
    }
    // Displacement goes to unit 0 and slope and foam to unit 1, the units FinishDraw clears. With
    // bindless textures the handle block takes part instead.
    const TextureBindingGL binding(*caps, program, textureHandleBlock_, stream);
    binding.Bind(TextureName(owner_->GetDisplacementTexture()), GL_TEXTURE_2D, GL_TEXTURE0,
                 slot[GodRaysUniformTableGL::kDisplacementMap]);
    binding.Bind(TextureName(owner_->GetSlopeFoamTexture()), GL_TEXTURE_2D, GL_TEXTURE1,
                 slot[GodRaysUniformTableGL::kSlopeFoamMap]);
    // Uploads after all values are in the system block. There is one set of values per draw, so no
    // staging copy is made as for decals.
    if (caps->hasUBOs && parameterBlock_) parameterBlock_->Upload(stream);
    return true;
}

void GodRaysFXContainerGL::FinishDraw()
{
    const GLCapabilities* caps = Capabilities();
    if (!caps) return;
    if (caps->hasUBOs) {
        // With unified memory, leaving that mode is all that is done for the blocks; otherwise
        // each binding point taken in SetParameters is released by itself.
        if (caps->bindlessUBOs) {
            OpenGLUtils::DisableUniformBufferUnifiedMemory(stream_);
        } else {
            if (parameterBlock_) parameterBlock_->Unbind(0, stream_);
            if (caps->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Unbind(1, stream_);
        }
    }
    // Bindless textures are reached by handle and take up no texture unit, so there is nothing to
    // unbind for them.
    if (!caps->bindlessTextures) {
        OpenGLUtils::UnbindTexture2D(GL_TEXTURE1, stream_);
        OpenGLUtils::UnbindTexture2D(GL_TEXTURE0, stream_);
    }
}

} // namespace Marova
