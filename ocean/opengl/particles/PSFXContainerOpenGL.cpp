/*
 * Owns the program and the vertex memory that particle systems draw with, and sets the GL state
 * around their draws without issuing a draw itself. A draw needs three calls in order: SetupState
 * for what the systems share, PrepareDraw for one slice and its alphas, RestoreState afterwards.
 * Uniform values that live in the parameter block gather in its system copy until PrepareDraw
 * uploads it. Without a program all three return before they touch the stream.
 */
#include "PSFXContainerOpenGL.h"

#include "opengl/base/EffectProgramOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/ProgramUniformBlocksOpenGL.h"
#include "opengl/base/ShaderContainerOpenGL.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "ParticleShaderSettingsOpenGL.h"
#include "ParticleSystemOpenGL.h"

#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"
#include "base/SeaFrame.h"

#include <cstring>

namespace Marova {

namespace {

// Indexed by UniLocs slot, so the order has to match those constants; one name too few would leave
// a null pointer at the end.
const char* const kParticleUniformNames[UniLocs::SLOT_COUNT] = {
    "marv_modelview", "marv_mvProj", "marv_time", "marv_g", "marv_particleTexture", "marv_lightColor",
    "marv_transparency", "marv_cameraPos", "marv_heightMap", "marv_hasHeightMap", "marv_heightMapMatrix",
    "marv_invSizeFactor", "marv_seaLevel", "marv_hasUserHeightMap", "marv_heightMapRangeOffset", "marv_refOffset",
    "marv_fogDensity", "marv_fogColor",
};

// Vertex attributes in the order of the 48-byte particle vertex: name,
// float components, byte offset. The texture coordinates are absent with
// point sprites.
struct VertexAttribute {
    const char* name;
    int components;
    int offset;
};
const VertexAttribute kVertexAttributes[] = {
    {"initialPosition", 3, 0}, {"initialVelocity", 3, 12}, {"size", 1, 24},      {"startTime", 1, 28},
    {"offsetX", 1, 32},        {"offsetY", 1, 36},         {"texCoordX", 1, 40}, {"texCoordY", 1, 44},
};
// The texture coordinates are the last two entries, so stopping after six drops them without
// moving the other attributes' locations.
constexpr int kPointSpriteAttributeCount = 6;
// The per-system alpha of batched drawing, after the vertex attributes.
const char* const kInstanceAlphaName = "instanceAlpha";

int AttributeCount(bool pointSprites)
{
    return pointSprites ? kPointSpriteAttributeCount : static_cast<int>(std::size(kVertexAttributes));
}

bool IsSampler(int slot) { return slot == UniLocs::PARTICLE_TEXTURE || slot == UniLocs::HEIGHT_MAP; }

} // namespace

const char* GetParticleUniformName(int slot)
{
    return slot >= 0 && slot < UniLocs::SLOT_COUNT ? kParticleUniformNames[slot] : "";
}

PSFXContainerOpenGL::PSFXContainerOpenGL(Stream* stream, const ParticleShaderSettings& settings)
    : stream_(stream), settings_(settings)
{
    // Build can return before it looks up a uniform, so the slots get the "not found" value first.
    for (std::int32_t& slot : uniforms_.slots) slot = -1;
    // The result is not kept: if no program came out, GetProgram returns 0 and the drawing methods
    // turn back on that. The buffers below are made either way.
    Build();
    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    const GLCapabilities* caps = Capabilities();
    const bool bindless = caps && caps->bindlessVertexBuffers;
    EnvironmentGL* environmentGL = EnvironmentGL::Get(settings_.environment);
    buffers_ = std::make_unique<BufferContainerOpenGL>(stream_, labels, bindless, settings_, environmentGL);
    // One float per system, in a buffer apart from the particles because it advances per instance
    // and not per vertex.
    if (settings_.batched)
        instanceBuffer_ = std::make_unique<GLBuffer>(settings_.systemCount * static_cast<int>(sizeof(float)),
                                                     bindless, labels, stream_, environmentGL);
}

// These three are raw pointers the container owns; any of them may still be null, which delete
// accepts.
PSFXContainerOpenGL::~PSFXContainerOpenGL()
{
    delete shaders_;
    delete parameterBlock_;
    delete textureHandleBlock_;
}

const GLCapabilities* PSFXContainerOpenGL::Capabilities() const
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(settings_.environment);
    return environmentGL ? environmentGL->GetCapabilities() : nullptr;
}

GLuint PSFXContainerOpenGL::GetProgram() const { return shaders_ ? shaders_->GetProgram() : 0; }

// The system copy that the uniform setters are given as their destination, or an empty block when
// the program has no parameter block.
UniformBlockData PSFXContainerOpenGL::Block() const
{
    return parameterBlock_ ? parameterBlock_->GetSystemBlock() : UniformBlockData();
}

// Compiles the program, finds its uniforms and attributes, makes its uniform blocks and checks
// that the uniforms are the ones the settings call for. The first step that fails ends it with
// false.
bool PSFXContainerOpenGL::Build()
{
    const Environment* environment = settings_.environment;
    const GLCapabilities* caps = Capabilities();
    if (!environment || !caps) return false;
    const bool pointSprites = settings_.verticesPerParticle == 1;

    EffectProgramDescription description;
    description.vertexFile = GetParticleShaderFileName(environment, false);
    description.fragmentFile = GetParticleShaderFileName(environment, true);
    description.commonFile = "particle-common.glsl";
    if (pointSprites) description.defines += "#define POINT_SPRITES\n";
    if (settings_.batched) description.defines += "#define USE_INSTANCING_FOR_TRANSPARENCY\n";
    description.failureMessage = "One or more SprayManager shaders failed to load/compile";
    description.labelPrefix = "SprayManagerOpenGL::";
    description.extraShaders = settings_.userShaders;
    // Fixed locations: the alpha attribute takes the index after the vertex
    // attributes, which is where drawing feeds it.
    const int count = AttributeCount(pointSprites);
    for (int i = 0; i < count; ++i)
        description.attributes.push_back({kVertexAttributes[i].name, static_cast<GLuint>(i)});
    // Index 8 with texture coordinates, 6 with point sprites. FillAttributes reaches the same
    // number from the size of vertexAttributes_, and the two must agree.
    if (settings_.batched) description.attributes.push_back({kInstanceAlphaName, static_cast<GLuint>(count)});

    // The next statement overwrites the pointer, with null on failure, so GetProgram does not go
    // on using the deleted container.
    delete shaders_;
    shaders_ = BuildEffectProgram(environment, description);
    if (!shaders_) return false;
    const GLuint program = shaders_->GetProgram();
    if (!program) return false;

    LookupUniforms(program, *caps);
    // FillAttributes appends without clearing, so a second Build must not run it again. The list
    // stays valid because the locations are fixed above.
    if (vertexAttributes_.empty()) FillAttributes(program);

    CreateProgramUniformBlocks(*caps, EnvironmentGL::Get(environment), program, 0, parameterBlock_,
                               textureHandleBlock_);

    // Found and expected must agree both ways. The particle texture may be missing with bindless
    // textures, where expected simply copies found. The transparency uniform must be missing when
    // batched, since the alpha then comes from the instance attribute; a batched program that
    // still has it is rejected.
    for (int slot = 0; slot < UniLocs::SLOT_COUNT; ++slot) {
        const bool found = uniforms_.slots[slot] != -1;
        bool expected = true;
        if (slot == UniLocs::PARTICLE_TEXTURE && caps->bindlessTextures) expected = found;
        if (slot == UniLocs::TRANSPARENCY) expected = !settings_.batched;
        if (found != expected) {
            LogMessage("Expected particle uniforms not found.");
            return false;
        }
    }
    return true;
}

void PSFXContainerOpenGL::LookupUniforms(GLuint program, const GLCapabilities& capabilities)
{
    const OpenGLUtils::UniformLookup samplers = OpenGLUtils::ChooseUniformLookup(capabilities);
    const OpenGLUtils::UniformLookup values = OpenGLUtils::ChooseValueLookup(capabilities);
    for (int slot = 0; slot < UniLocs::SLOT_COUNT; ++slot)
        uniforms_.slots[slot] =
            OpenGLUtils::LookupUniform(IsSampler(slot) ? samplers : values, program, kParticleUniformNames[slot]);
}

void PSFXContainerOpenGL::FillAttributes(GLuint program)
{
    const bool pointSprites = settings_.verticesPerParticle == 1;
    const int count = AttributeCount(pointSprites);
    for (int i = 0; i < count; ++i) {
        const VertexAttribute& attribute = kVertexAttributes[i];
        const int location =
            GLFunctions().glGetAttribLocation ? GLFunctions().glGetAttribLocation(program, attribute.name) : -1;
        // An attribute the linker dropped has location -1 but keeps its entry, so the list's size,
        // and with it the alpha's index below, does not depend on what the shader uses.
        vertexAttributes_.push_back({location, attribute.components, attribute.offset});
    }
    instanceAttributeIndex_ = static_cast<int>(vertexAttributes_.size());
    instanceAttributes_.clear();
    instanceAttributes_.push_back({instanceAttributeIndex_, 1, 0});
}

// Sets everything that does not change from slice to slice: program, matrices, light, fog, height
// map, textures and blending. It returns before the first stream call if the environment, program,
// capabilities or camera is missing.
void PSFXContainerOpenGL::SetupState(double time, const SeaFrame& frame, const ParticleSystemOpenGL& system,
                                     Camera* camera)
{
    Environment* environment = system.GetEnvironment();
    const GLuint program = GetProgram();
    const GLCapabilities* caps = Capabilities();
    if (!environment || !program || !caps || !camera) return;
    const UniformBlockData block = Block();
    const bool programUniforms = caps->programUniforms != 0;
    const std::int32_t* slot = uniforms_.slots;
    Stream* stream = stream_;
    float m16[16];

    // These helpers take a UniLocs slot, not a GL location, and narrow to float only here, so the
    // arithmetic in their arguments stays in double.
    auto set1f = [&](int s, double v) {
        OpenGLUtils::SetUniform1f(program, slot[s], static_cast<float>(v), block, programUniforms, stream);
    };
    auto set1i = [&](int s, int v) { OpenGLUtils::SetUniform1i(program, slot[s], v, block, programUniforms, stream); };
    auto set3f = [&](int s, const Vector3& v) {
        OpenGLUtils::SetUniform3f(program, slot[s], static_cast<float>(v.x), static_cast<float>(v.y),
                                  static_cast<float>(v.z), block, programUniforms, stream);
    };
    auto setMatrix4 = [&](int s, const Matrix4& m) {
        m.ToFloatArray(m16);
        OpenGLUtils::SetUniformMatrix4(program, slot[s], m16, block, programUniforms, stream);
    };

    stream->UseProgram(program);

    // Positions arrive relative to the camera, so the view drops its translation.
    Matrix4 view = camera->GetModelviewMatrix();
    view.elem[3][0] = view.elem[3][1] = view.elem[3][2] = 0.0;
    setMatrix4(UniLocs::MODELVIEW, view);
    // Made from the view stripped above and not from the camera's full one, so both matrices
    // expect the same camera-relative positions.
    setMatrix4(UniLocs::MV_PROJ, view.Multiply(camera->GetProjectionMatrix()));

    const Vector3 up = camera->GetUpVector();
    // Subtracted in double before it becomes a float: near 1000000000 a float moves in steps of
    // 64, far too coarse for a particle's age.
    set1f(UniLocs::TIME, time - ParticleSystemOpenGL::GetTimeOrigin());
    // Points against the up vector and is scaled to world units: gravity 9.81 with a unit scale of
    // 0.5 gives a length of 19.62.
    set3f(UniLocs::GRAVITY, up * (-system.GetGravity() / environment->GetUnitScale()));
    set3f(UniLocs::CAMERA_POS, camera->GetPosition());

    Vector3 light = environment->GetAmbientLight();
    // Traditional blending adds the direct light to the ambient; the additive modes take the
    // ambient alone. The sum is not clamped here.
    if (system.IsTraditionalBlend()) light = light + environment->GetLightColor();
    OpenGLUtils::SetUniform4f(program, slot[UniLocs::LIGHT_COLOR], static_cast<float>(light.x),
                              static_cast<float>(light.y), static_cast<float>(light.z), 1.0f, block, programUniforms,
                              stream);
    set3f(UniLocs::FOG_COLOR, environment->GetAboveWaterFogColor());
    set1f(UniLocs::FOG_DENSITY, FogDensity(environment->GetAboveWaterVisibility()));

    int viewport[4];
    OpenGLUtils::GetCameraViewport(camera, viewport);
    const int width = viewport[2];
    // Shared by the height map and the user's height callback. With both present it runs twice
    // with the same values; with neither, these uniforms keep their old values and both flags are
    // 0.
    auto setHeightMapFrame = [&] {
        OpenGLUtils::SetUniform2f(program, slot[UniLocs::HEIGHT_MAP_RANGE_OFFSET], environment->GetHeightMapScale(),
                                  environment->GetHeightMapOffset(), block, programUniforms, stream);
        // A view of zero width gives 0 instead of a division by zero; 1000 pixels give 0.001.
        set1f(UniLocs::INV_SIZE_FACTOR, width > 0 ? 1.0 / width : 0.0);
        set1f(UniLocs::SEA_LEVEL, environment->GetSeaLevel());
    };
    const GLuint heightMap = static_cast<GLuint>(frame.heightMap);
    const Matrix4& heightMapMatrix = frame.heightMapMatrix;
    if (heightMap) {
        // With bindless textures and blocks the handle goes into the parameter block.
        const TextureBindingGL binding(caps->bindlessTextures && caps->hasUBOs ? TextureBindingGL::kHandleBlock
                                                                                : TextureBindingGL::ChoosePath(*caps),
                                       program, parameterBlock_, programUniforms, stream);
        binding.Bind(heightMap, GL_TEXTURE_2D, GL_TEXTURE5, slot[UniLocs::HEIGHT_MAP]);
        setHeightMapFrame();
        set1i(UniLocs::HAS_HEIGHT_MAP, 1);
        setMatrix4(UniLocs::HEIGHT_MAP_MATRIX, heightMapMatrix);
    } else {
        // The flag has to be written on this side too, because uniforms keep their values between
        // draws and an earlier frame may have left it at 1.
        set1i(UniLocs::HAS_HEIGHT_MAP, 0);
    }
    if (environment->GetUserHeightCallback()) {
        set1i(UniLocs::HAS_USER_HEIGHT_MAP, 1);
        setHeightMapFrame();
    } else {
        set1i(UniLocs::HAS_USER_HEIGHT_MAP, 0);
    }

    // The parameter block goes to binding point 0 and the texture handles to 1, the same two that
    // RestoreState clears.
    if (caps->hasUBOs) {
        if (caps->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream);
        if (parameterBlock_) parameterBlock_->Bind(0, stream);
        if (caps->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Bind(1, stream);
    }
    const TextureBindingGL particleTexture(*caps, program, textureHandleBlock_, stream);
    particleTexture.Bind(system.GetTexture(), GL_TEXTURE_2D, GL_TEXTURE0, slot[UniLocs::PARTICLE_TEXTURE]);

    stream->Enable(GL_BLEND);
    // Traditional blending weighs by the source's alpha. Of the others, pure additive is source +
    // destination, and the default is source + destination * (1 - source), which cannot pass 1 for
    // inputs within 0 to 1: 0.6 over 0.5 gives 1.1 with the first and 0.8 with the second.
    if (system.IsTraditionalBlend())
        stream->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        stream->BlendFunc(GL_ONE, system.IsPureAdditiveBlend() ? GL_ONE : GL_ONE_MINUS_SRC_COLOR);
    // The scene in front still hides particles through the depth test, but without depth writes
    // the particles do not cut each other out.
    stream->DepthMask(GL_FALSE);
    stream->Enable(GL_DEPTH_TEST);
    if (system.UsesPointSprites()) stream->Enable(GL_PROGRAM_POINT_SIZE);
    stream->Disable(GL_CULL_FACE);

    // Here the vertex format is separate from the buffer's address, so it is set once and
    // PrepareDraw supplies the addresses. Without bindless buffers the pointers depend on the
    // bound buffer and wait for PrepareDraw.
    if (caps->bindlessVertexBuffers) {
        OpenGLUtils::EnableVertexAttribUnifiedMemory(stream);
        OpenGLUtils::SetAttributePointers(vertexAttributes_, kParticleVertexBytes, stream);
        if (settings_.batched) OpenGLUtils::SetAttributePointers(instanceAttributes_, sizeof(float), stream);
    }
}

// Finishes the state for one draw after SetupState. transparencies must hold count floats when
// batched; otherwise only the first is read. A false return comes before anything is changed, and
// the draw must then be skipped.
bool PSFXContainerOpenGL::PrepareDraw(const BufferForParticleSystemOpenGL& slice, bool pointSprites,
                                      const float* transparencies, int count, Camera* camera,
                                      const Environment* environment)
{
    const GLuint program = GetProgram();
    const GLCapabilities* caps = Capabilities();
    if (!environment || !program || !caps || count < 1) return false;
    const UniformBlockData block = Block();
    const bool programUniforms = caps->programUniforms != 0;
    Stream* stream = stream_;

    if (settings_.batched && instanceBuffer_) {
        // The buffer has room for systemCount alphas: with 8 systems it holds 32 bytes, so a count
        // of 9 needs 36 and is refused before the copy can overrun.
        const int bytes = count * static_cast<int>(sizeof(float));
        if (bytes > instanceBuffer_->GetSize()) return false;
        // The manager writes the alphas into the buffer's copy; a single
        // system drawn on its own hands its alpha here.
        if (transparencies != reinterpret_cast<const float*>(instanceBuffer_->GetData()))
            std::memcpy(instanceBuffer_->GetData(), transparencies, static_cast<std::size_t>(bytes));
        instanceBuffer_->Update(0, bytes);
    } else {
        OpenGLUtils::SetUniform1f(program, uniforms_.slots[UniLocs::TRANSPARENCY], transparencies[0], block,
                                  programUniforms, stream);
    }
    Vector3 origin, offset;
    ParticleSystem::ComputeFloatingOrigin(origin, offset, camera, environment);
    OpenGLUtils::SetUniform3f(program, uniforms_.slots[UniLocs::REF_OFFSET], static_cast<float>(offset.x),
                              static_cast<float>(offset.y), static_cast<float>(offset.z), block, programUniforms,
                              stream);
    // Has to follow the last uniform, the offset just above: uploaded earlier, the block would
    // give this draw the previous alpha and offset.
    if (caps->hasUBOs && parameterBlock_) parameterBlock_->Upload(stream);

    const bool legacy = environment->GetRendererType() == OPENGL_LEGACY;
    if (caps->bindlessVertexBuffers) {
        OpenGLUtils::SetAttributeAddresses(slice.GetBuffer(), slice.GetBufferSize(), vertexAttributes_, stream);
    } else {
        OpenGLUtils::BindVertexBuffer(slice.GetBuffer(), !legacy, stream);
        if (legacy) {
            // The fixed-function vertex array is switched on with the buffer:
            // it must read this buffer, not whatever was set before.
            stream->VertexPointer(3, GL_FLOAT, kParticleVertexBytes, nullptr);
            if (pointSprites) {
                // The sprite vertices carry no texture coordinates, so the fixed-function pipeline
                // is told to generate them across each point.
                stream->Enable(GL_POINT_SPRITE);
                stream->TexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, 1);
            }
        }
        // Each pointer records the buffer bound at the time of the call, so this must come after
        // the particle buffer is bound and before the alpha buffer replaces it.
        OpenGLUtils::SetAttributePointers(vertexAttributes_, kParticleVertexBytes, stream);
    }
    if (settings_.batched && instanceBuffer_) {
        const auto index = static_cast<unsigned>(instanceAttributeIndex_);
        if (caps->bindlessVertexBuffers) {
            OpenGLUtils::SetAttributeAddresses(instanceBuffer_->GetBuffer(), instanceBuffer_->GetSize(),
                                               instanceAttributes_, stream);
        } else {
            stream->BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_->GetBuffer());
            stream->EnableVertexAttribArray(index);
            stream->VertexAttribPointer(index, 1, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        // Steps the alpha once per instance. With a divisor of 0 the second vertex would already
        // read the second system's alpha.
        stream->VertexAttribDivisor(index, 1);
    }
    return true;
}

// Undoes SetupState and PrepareDraw. It sets fixed values and does not bring back what was there
// before: culling on, blending off, depth writes on. The depth test stays enabled.
void PSFXContainerOpenGL::RestoreState(const ParticleSystemOpenGL& system)
{
    const Environment* environment = system.GetEnvironment();
    const GLCapabilities* caps = Capabilities();
    // Without a program nothing was set up, so nothing is undone.
    if (!environment || !caps || !GetProgram()) return;
    Stream* stream = stream_;
    const bool legacy = environment->GetRendererType() == OPENGL_LEGACY;
    const BufferForParticleSystemOpenGL* slice = buffers_ ? buffers_->GetBufferForSystem(system) : nullptr;

    // Enabled arrays and divisors belong to a vertex array, so the one used for drawing must be
    // bound again before they are reset. Any slice serves, as they all return the one shared
    // buffer.
    if (!caps->bindlessVertexBuffers && !legacy && slice) stream->BindVertexArrayForBuffer(slice->GetBuffer());
    // The alpha attribute's divisor is vertex-array state: left at 1 it would
    // step once per instance in the next draw that uses the index.
    if (settings_.batched && instanceAttributeIndex_ >= 0)
        stream->VertexAttribDivisor(static_cast<unsigned>(instanceAttributeIndex_), 0);
    stream->Disable(GL_PROGRAM_POINT_SIZE);
    OpenGLUtils::DisableAttributeArrays(vertexAttributes_, stream);
    // Off in the vertex array that holds it, while that is still bound.
    const bool instanceArray = settings_.batched && !caps->bindlessVertexBuffers && instanceAttributeIndex_ >= 0;
    if (instanceArray) stream->DisableVertexAttribArray(static_cast<unsigned>(instanceAttributeIndex_));
    if (legacy) {
        stream->Disable(GL_POINT_SPRITE);
        stream->TexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, 0);
    }
    if (caps->bindlessVertexBuffers)
        OpenGLUtils::DisableVertexAttribUnifiedMemory(stream);
    else
        OpenGLUtils::UnbindVertexBuffer(!legacy, stream);
    if (caps->hasUBOs) {
        if (caps->bindlessUBOs) {
            OpenGLUtils::DisableUniformBufferUnifiedMemory(stream);
        } else {
            OpenGLUtils::UnbindUniformBlock(0, stream);
            if (caps->bindlessTextures) OpenGLUtils::UnbindUniformBlock(1, stream);
        }
    }
    // The GL_ARRAY_BUFFER binding is not part of a vertex array, so PrepareDraw's binding of the
    // alpha buffer is cleared separately.
    if (instanceArray) stream->BindBuffer(GL_ARRAY_BUFFER, 0);
    stream->Enable(GL_CULL_FACE);
    stream->Disable(GL_BLEND);
    stream->DepthMask(GL_TRUE);
}

} // namespace Marova
