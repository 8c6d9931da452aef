/*
 * Loads five TGA textures once, then for each grid or patch draw writes the lighting values and
 * binds those textures, together with the environment's two reflection maps, on one effect
 * container's program. Both kinds of draw end in Upload, which finds the container's record of
 * looked-up slots, picks the grid or patch table with the matching program, and sends each value
 * to the program or to the container's parameter block. The texture names stay 0 until Initialize
 * has run, so it has to come before the first draw.
 */
#include "OceanLightingModelOpenGL.h"

#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/grid/GridSamplerUnitsOpenGL.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/TGAUploadOpenGL.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/base/UniformTableOpenGL.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/TGALoader.h"
#include "base/LogMessage.h"

namespace Marova {

namespace {

// Indexed by LightingUniformTableGL::Slot, so the order here must follow the enum exactly: slot 4
// is CUBE_MAP and "marv_cubeMap", slot 16 is HULL_WAKE_TEXTURE and "marv_hullWakeTexture". A name
// inserted in only one of the two lists shifts every slot after it onto the wrong uniform.
const char* const kLightingUniformNames[LightingUniformTableGL::SLOT_COUNT] = {
    "marv_L", "marv_lightColor", "marv_ambientColor", "marv_refractColor", "marv_cubeMap",
    "marv_planarReflectionMap", "marv_shininess", "marv_foamScale", "marv_noiseTex", "marv_hasEnvMap",
    "marv_hasPlanarReflectionMap", "marv_planarReflectionDisplacementScale", "marv_foamBlend", "marv_washTex",
    "marv_lightFoamTex", "marv_breakerTex", "marv_hullWakeTexture",
};

UniformKind LightingUniformKind(int slot)
{
    using T = LightingUniformTableGL;
    // These are the slots Upload passes to a texture binding. A new texture slot has to be added
    // here too, or it is treated as a plain value; the two HAS_ flags are values, not samplers.
    const bool sampler = slot == T::CUBE_MAP || slot == T::PLANAR_REFLECTION_MAP || slot == T::LIGHT_FOAM_TEX ||
                         slot == T::NOISE_TEX || slot == T::WASH_TEX || slot == T::HULL_WAKE_TEXTURE ||
                         slot == T::BREAKER_TEX;
    return sampler ? UniformKind::kSampler : UniformKind::kValue;
}

// One row of the load table: the wrap modes across and along the image, the message logged when
// the file cannot be loaded, and the debug label, where null leaves the texture unlabelled.
struct TextureFile {
    const char* name;
    GLint wrapS;
    GLint wrapT;
    const char* failure;
    const char* label;
};

} // namespace

OceanLightingModelOpenGL::OceanLightingModelOpenGL(Environment* environment)
    : OceanLightingModel(environment), records_(this, kLightingUniformNames, LightingUniformKind)
{
    // Set in the body, after the base constructor, so this value replaces whatever the base chose.
    shininess_ = 5.0;
}

OceanLightingModelOpenGL::~OceanLightingModelOpenGL()
{
    // The GL side of the environment is handed to each deletion, so nothing is deleted without an
    // environment. Textures that were never generated still have the name 0 here.
    if (environment_) {
        EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
        OpenGLUtils::DeleteTexture(lightFoamTexture_, environmentGL);
        OpenGLUtils::DeleteTexture(noiseTexture_, environmentGL);
        OpenGLUtils::DeleteTexture(washTexture_, environmentGL);
        OpenGLUtils::DeleteTexture(hullWakeTexture_, environmentGL);
        OpenGLUtils::DeleteTexture(breakerTexture_, environmentGL);
    }
    records_.Clear();
}

// The record is looked up for its side effect and the pointer dropped; Upload later finds the same
// container's record through the same call.
void OceanLightingModelOpenGL::SetupContext(void* context) { FindRecord(static_cast<EffectContainerGL*>(context)); }

bool OceanLightingModelOpenGL::Initialize(ProjectedGrid* grid)
{
    // Read before LoadTextures, which picks the light foam file by this flag.
    Configuration::GetBool("hi-res-foam", &hiResFoam_);
    // The base reports its own failures; the textures decide the result.
    OceanLightingModel::Initialize(grid);
    return LoadTextures();
}

bool OceanLightingModelOpenGL::LoadTextures()
{
    if (!environment_) return false;
    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);

    // Foam and noise tile both ways. Wash and hull wake clamp across and repeat along, and the
    // breaker texture does the reverse, so an edge that must not wrap is not blended with the
    // opposite one.
    const TextureFile files[] = {
        {hiResFoam_ ? "lightfoam-hires.tga" : "lightfoam.tga", GL_REPEAT, GL_REPEAT,
         "Could not load the OpenGL light foam texture.", "OceanLightingModelOpenGL::Light Foam Texture"},
        {"perlin.tga", GL_REPEAT, GL_REPEAT, "Could not load the OpenGL noise texture.",
         "OceanLightingModelOpenGL::Noise Texture"},
        {"wash.tga", GL_CLAMP_TO_EDGE, GL_REPEAT, "Could not load the OpenGL propellor wash texture.",
         "OceanLightingModelOpenGL::Wash Texture"},
        {"hull-wake.tga", GL_CLAMP_TO_EDGE, GL_REPEAT, "Could not load the OpenGL hull wake texture.", nullptr},
        {"breaker.tga", GL_REPEAT, GL_CLAMP_TO_EDGE, "Could not load the OpenGL breaking wave texture.",
         "OceanLightingModelOpenGL::Breaker Texture"},
    };
    // Row i of the file table fills entry i here, so both lists must keep the same order.
    GLuint* const names[] = {&lightFoamTexture_, &noiseTexture_, &washTexture_, &hullWakeTexture_,
                             &breakerTexture_};

    TGALoader image;
    for (int i = 0; i < 5; ++i) {
        // The name is generated before the file is read. After a failed load the member therefore
        // holds a name without an image, which the destructor deletes along with the textures
        // loaded before it.
        glGenTextures(1, names[i]);
        if (!image.Load(files[i].name, environment_->GetResourceLoader())) {
            LogMessage(files[i].failure);
            return false;
        }
        glBindTexture(GL_TEXTURE_2D, *names[i]);
        OpenGLUtils::SetTextureWrap(files[i].wrapS, files[i].wrapT);
        // The minifying filter reads mipmaps, so GL treats the texture as complete only when its
        // mip chain is.
        OpenGLUtils::SetTextureFilter(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        UploadTGATexture(image, environment_);
        // The label function is null where the driver lacks it. Labelling follows the bind because
        // a generated name becomes a texture object only when first bound; the length -1 means the
        // label ends at its null character.
        if (labels && files[i].label && GLFunctions().glObjectLabel)
            GLFunctions().glObjectLabel(GL_TEXTURE, *names[i], -1, files[i].label);
    }
    return true;
}

LightingUniformsGL* OceanLightingModelOpenGL::FindRecord(EffectContainerGL* container)
{
    return records_.Find(container, environment_);
}

bool OceanLightingModelOpenGL::PrepShaders(void* context)
{
    return Upload(static_cast<EffectContainerGL*>(context), false);
}

bool OceanLightingModelOpenGL::PrepPatchShaders(void* context)
{
    return Upload(static_cast<EffectContainerGL*>(context), true);
}

// Sets every lighting value and texture for one draw. It returns false only before anything is
// set, when the environment, its GL side, the container or the record is missing.
bool OceanLightingModelOpenGL::Upload(EffectContainerGL* container, bool patch)
{
    if (!environment_ || !container) return false;
    LightingUniformsGL* record = FindRecord(container);
    EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    if (!record || !environmentGL) return false;

    const GLCapabilities& caps = *environmentGL->GetCapabilities();
    const std::int32_t* slot = patch ? record->patch.slots : record->grid.slots;
    using T = LightingUniformTableGL;
    const GLuint program = patch ? container->GetPatchProgram() : container->GetProgram();
    Stream* stream = container->GetStream();
    UniformBufferGL* parameters = container->GetParameterBlock();
    // Without a parameter block an empty one is passed on, and the slots are then uniform
    // locations instead of block offsets.
    const UniformBlockData block = parameters ? parameters->GetSystemBlock() : UniformBlockData();
    const bool programUniforms = caps.programUniforms != 0;
    const TextureBindingGL binding(caps, program, container->GetTextureHandleBlock(), stream);

    auto set3 = [&](int location, const Vector3& v) {
        OpenGLUtils::SetUniform3f(program, location, static_cast<float>(v.x), static_cast<float>(v.y),
                                  static_cast<float>(v.z), block, programUniforms, stream);
    };
    set3(slot[T::L], environment_->GetLightDirection());
    set3(slot[T::LIGHT_COLOR], environment_->GetLightColor());
    set3(slot[T::AMBIENT_COLOR], environment_->GetAmbientLight());
    set3(slot[T::REFRACT_COLOR], *GetRefractColor());
    OpenGLUtils::SetUniform1f(program, slot[T::SHININESS], static_cast<float>(shininess_), block, programUniforms,
                              stream);
    OpenGLUtils::SetUniform1f(program, slot[T::FOAM_SCALE], foamScale_, block, programUniforms, stream);
    OpenGLUtils::SetUniform1f(program, slot[T::FOAM_BLEND], foamBlend_, block, programUniforms, stream);

    const GLuint environmentMap = static_cast<GLuint>(environment_->GetEnvironmentMap());
    // With no map the cube unit is cleared, so a map bound for an earlier draw does not linger
    // there, and the flag set below tells the shader which case it has.
    if (environmentMap)
        binding.Bind(environmentMap, GL_TEXTURE_CUBE_MAP, GetGridSamplerUnit(kCubeMapSampler), slot[T::CUBE_MAP]);
    else
        OpenGLUtils::UnbindTextureCube(GetGridSamplerUnit(kCubeMapSampler), stream);
    OpenGLUtils::SetUniform1i(program, slot[T::HAS_ENV_MAP], environmentMap ? 1 : 0, block, programUniforms,
                              stream);

    OpenGLUtils::SetUniform1f(program, slot[T::PLANAR_REFLECTION_DISPLACEMENT_SCALE],
                              environment_->GetPlanarReflectionDisplacementScale(), block, programUniforms, stream);

    const GLuint planarMap = static_cast<GLuint>(environment_->GetPlanarReflectionMap());
    if (planarMap) {
        binding.Bind(planarMap, GL_TEXTURE_2D, GetGridSamplerUnit(kPlanarReflectionMapSampler),
                     slot[T::PLANAR_REFLECTION_MAP]);
    } else {
        // The sampler is still pointed at its own unit when there is no map: GL samplers start at
        // unit 0, and two samplers of different types on one unit make a draw fail.
        stream->ActiveTexture(GetGridSamplerUnit(kPlanarReflectionMapSampler));
        stream->BindTexture(GL_TEXTURE_2D, 0);
        OpenGLUtils::SetUniform1i(program, slot[T::PLANAR_REFLECTION_MAP],
                                  GetGridSamplerUnitIndex(kPlanarReflectionMapSampler),
                                  caps.bindlessTextures ? block : UniformBlockData(), programUniforms, stream);
    }
    OpenGLUtils::SetUniform1i(program, slot[T::HAS_PLANAR_REFLECTION_MAP], planarMap ? 1 : 0, block,
                              programUniforms, stream);

    auto bind2D = [&](GLuint texture, GridSampler sampler, int samplerSlot) {
        binding.Bind(texture, GL_TEXTURE_2D, GetGridSamplerUnit(sampler), slot[samplerSlot]);
    };
    // On units, the light foam and breaker textures are bound only for a
    // program that samples them.
    const bool onUnits = binding.GetPath() == TextureBindingGL::kTextureUnit;
    if (!onUnits || slot[T::LIGHT_FOAM_TEX] != -1) bind2D(lightFoamTexture_, kLightFoamTexSampler, T::LIGHT_FOAM_TEX);
    bind2D(noiseTexture_, kNoiseTexSampler, T::NOISE_TEX);
    bind2D(washTexture_, kWashTexSampler, T::WASH_TEX);
    // The bias applies to the active texture unit, so this has to stay directly after the wash
    // texture's bind.
    if (onUnits && environment_->GetRendererType() == OPENGL_LEGACY)
        stream->TexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, propWashLODBias_);
    if (!onUnits || slot[T::BREAKER_TEX] != -1) bind2D(breakerTexture_, kBreakerTexSampler, T::BREAKER_TEX);
    bind2D(hullWakeTexture_, kHullWakeTextureSampler, T::HULL_WAKE_TEXTURE);
    return true;
}

// Relinking a program can move its uniform locations, so the records have to be renewed with the
// shaders.
void OceanLightingModelOpenGL::ReloadShaders() { records_.Reload(grid_, environment_); }

} // namespace Marova
