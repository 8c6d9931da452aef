/*
 * Compiles and links the programs that draw the sea for one stream and camera, then gives them
 * their uniforms for each draw. The constructor does the whole build: shaders, link, sampler
 * units, slot tables and uniform blocks. If the grid program fails, GetProgram stays 0 and
 * SetParameters writes nothing. For a draw, the setters work out the grid's constants and write
 * them through the slot tables. With uniform blocks the values collect in one parameter block that
 * both programs share, so the order is set, CommitParameters, draw, and the values of one program
 * are replaced when the other's are set.
 */
#include "EffectContainerOpenGL.h"

#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "GridSamplerUnitsOpenGL.h"
#include "GridShaderDefinesOpenGL.h"
#include "opengl/base/GLExtensions.h"
#include "opengl/base/ProgramUniformBlocksOpenGL.h"
#include "opengl/base/ShaderContainerOpenGL.h"
#include "opengl/base/ShaderSourceOpenGL.h"
#include "SurfaceBufferOpenGL.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/base/UniformTableOpenGL.h"
#include "opengl/base/UniformWriterOpenGL.h"

#include "grid/GridConstants.h"
#include "grid/GridFrame.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/LogMessage.h"
#include "grid/ProjectedGrid.h"
#include "base/ShaderFileNames.h"

#include <cmath>
#include <string>

namespace Marova {

namespace {

// Indexed by GridUniformSlot. The included list keeps names and slots in step by itself, but the
// names after it must follow the enum's order by hand: a swapped pair would look up the wrong
// uniform, and a missing name would leave a null pointer at the end.
const char* const kGridUniformNames[kGridUniformCount] = {
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) "marv_" Name,
#include "grid/GridParameterList.inc"
    "vertex", "marv_hasHeightMap", "marv_heightMap", "marv_heightMapMatrix", "marv_hasUserHeightMap",
    "marv_heightMapRangeOffset", "marv_hasDepthMap", "marv_depthMap", "marv_hasBreakingWaveMap",
    "marv_breakingWaveMap", "marv_breakingWaveMapMatrix", "marv_windDir", "marv_invZoom", "marv_gridRowWarp"};

// kVertexAttribute is the first slot after the list, so it equals the number of list entries: with
// three parameters they take slots 0 to 2 and the array has length 3.
constexpr GridParameterGroup kListGroups[kVertexAttribute] = {
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) GridParameterGroup::Group,
#include "grid/GridParameterList.inc"
};

// The breaker slots: the list's breaking-wave parameters and the breaking-wave map.
bool IsBreakerSlot(int slot)
{
    if (slot < kVertexAttribute) return kListGroups[slot] == GridParameterGroup::Breakers;
    // Relies on the three breaking-wave map slots standing side by side in the enum; a slot
    // inserted between them would count as a breaker slot too.
    return slot >= kHasBreakingWaveMap && slot <= kBreakingWaveMapMatrix;
}
// A new map needs its sampler slot added here, or LookupUniforms treats it as a plain value.
bool IsSamplerSlot(int slot) { return slot == kHeightMap || slot == kDepthMap || slot == kBreakingWaveMap; }

// The uniforms without which the breaker terms cannot be evaluated.
const GridUniformSlot kRequiredBreakerSlots[] = {kKexp,          kBreakerWavelength,    kBreakerWavelengthVariance,
                                                 kBreakerDirection, kBreakerAmplitude, kBreakerPhaseConstant,
                                                 kSurgeDepth,    kSteepnessVariance};

// What the OpenGL grid programs take: a flat world's grid program works
// relative to the camera, the patch program's sea plane rises 0.1 under a
// camera at sea level, a round world's tangent plane keeps 0.1 from the
// camera, and the grid program's pole is the world's axis.
constexpr GridConventions kGridConventionsGL{true, 0.1, 0.1, true};

void Fill(GridUniformTable& table)
{
    // -1 is also what glGetUniformLocation returns for an absent name, so a table never looked up
    // reads like that of a program without these uniforms.
    for (std::int32_t& slot : table.slot) slot = -1;
}

void ToFloats(const Matrix4& m, float out[16]) { m.ToFloatArray(out); }

bool ReadBool(const char* key, bool value)
{
    Configuration::GetBool(key, &value);
    return value;
}

} // namespace

const char* GetGridUniformName(GridUniformSlot slot)
{
    return slot >= 0 && slot < kGridUniformCount ? kGridUniformNames[slot] : "";
}

EffectContainerGL::EffectContainerGL(Stream* stream, Camera* camera, ProjectedGrid* grid,
                                     const UserShaderList& extraShaders, GLuint placeholderTexture,
                                     const GridProgramParts& parts)
    : stream_(stream), camera_(camera), grid_(grid), wakes_(parts.wakes ? 1 : 0),
      kelvinWakes_(parts.kelvinWakes ? 1 : 0), propWashes_(parts.propWashes ? 1 : 0),
      depthMap_(parts.depthMap ? 1 : 0), depthOnly_(parts.depthOnly ? 1 : 0),
      writesSurface_(parts.writesSurface ? 1 : 0), shadesSurface_(parts.shadesSurface ? 1 : 0), placeholderTexture_(placeholderTexture)
{
    // Filled before the early return below, so a container that never builds still answers -1 for
    // its attribute locations.
    Fill(gridUniforms_);
    Fill(patchUniforms_);
    environment_ = grid_ ? grid_->GetEnvironment() : nullptr;
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    capabilities_ = environmentGL ? environmentGL->GetCapabilities() : nullptr;
    if (!environment_ || !capabilities_) return;
    // capabilities_ can only be set here if environmentGL is not null, so it needs no second test.
    if (!stream_) stream_ = environmentGL->GetStream();
    // Breakers need both the grid's and the caller's consent. This and doublePrecision_ must be
    // set before Build, which picks the shader defines and uniform lookups by breakingWaves_ and
    // may still turn it off.
    breakingWaves_ = grid_->HasBreakingWaves() && parts.breakers ? 1 : 0;
    doublePrecision_ = ReadBool("ellipsoid-double-precision", false) ? 1 : 0;
    Build(extraShaders);
}

EffectContainerGL::~EffectContainerGL()
{
    // Only what Build made is deleted; after an early stop these pointers are null and the deletes
    // do nothing. The stream, camera, grid and placeholder texture belong to others.
    delete shaders_;
    delete parameterBlock_;
    delete textureHandleBlock_;
    delete wakeBlock_;
}

GLuint EffectContainerGL::GetProgram() const { return shaders_ ? shaders_->GetProgram() : 0; }

GLuint EffectContainerGL::GetPatchProgram() const { return shaders_ ? shaders_->GetPatchProgram() : 0; }

UniformBlockData EffectContainerGL::Block() const
{
    return parameterBlock_ ? parameterBlock_->GetSystemBlock() : UniformBlockData();
}

GLuint EffectContainerGL::CompileShader(const char* fileName, bool vertex, bool userFunctions)
{
    if (!environment_ || !fileName) return 0;
    ResourceLoader* loader = environment_->GetResourceLoader();
    if (!loader) return 0;

    // Both files may include others, read through the same loader; a failed
    // include fails the shader as a missing file does.
    std::string source;
    if (!LoadShaderSource(loader, fileName, &source)) return 0;
    std::string common;
    // A flat world reads projgrid-flat-common.glsl, a round one projgrid-ellipsoid-common.glsl. It
    // is loaded even where the text is left out below, so its absence fails user shaders as well.
    if (!LoadShaderSource(loader, std::string("projgrid-") + (grid_->IsFlat() ? "flat-" : "ellipsoid-") + "common.glsl",
                          &common))
        return 0;

    const MarovaString user = OpenGLUtils::GetUserShaderText(vertex, userFunctions, environment_);

    std::string header;
    OpenGLUtils::GetGLSLHeader(header, environment_);
    MarovaString text(header.c_str());
    GridShaderSettings settings;
    settings.rendererType = environment_->GetRendererType();
    settings.capabilities = capabilities_;
    // Needs a current context on this thread, as does the rest of the build.
    settings.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    // The defines come from the members, not from the caller's parts, so each shader of this
    // container is compiled for the same set of features and the stages agree when linked.
    settings.breakingWaves = breakingWaves_ != 0;
    settings.wakes = wakes_ != 0;
    settings.kelvinWakes = kelvinWakes_ != 0;
    settings.propWashes = propWashes_ != 0;
    settings.depthMap = depthMap_ != 0;
    settings.depthOnly = depthOnly_ != 0;
    settings.writesSurface = writesSurface_ != 0;
    settings.shadesSurface = shadesSurface_ != 0;
    settings.hdr = environment_->IsHDR();
    settings.detailOctaves = grid_->GetDetailOctaves();
    text += BuildGridShaderDefines(settings);
    // The common text's functions belong to the grid and patch vertex shaders:
    // a second definition in a stage (the user shaders may take the text too)
    // fails the link.
    if (!vertex || userFunctions) text += "#define MARV_DECLARATIONS_ONLY\n";
    // The define just above must come before the common text, as the preprocessor reads from the
    // top. User shaders get the text only when the configuration asks for it; the grid's own files
    // get it regardless.
    if (!userFunctions || ReadBool("gl-uniforms-available-in-usershaders", false)) text += common.c_str();

    const MarovaString label = MarovaString("GLSL error detected in: ") + fileName;
    return OpenGLUtils::CompileShader(vertex, text.c_str(), user.c_str(), source.c_str(), label.c_str());
}

void EffectContainerGL::Build(const UserShaderList& extraShaders)
{
    vertexArrays_ = HasExtension("GL_ARB_vertex_array_object") ? 1 : 0;

    const MarovaString vertexFile = GetOceanShaderFileName(environment_, false, false);
    const MarovaString fragmentFile = GetOceanShaderFileName(environment_, true, false);
    const MarovaString patchVertexFile = GetOceanShaderFileName(environment_, false, true);
    GLuint vertexShader = CompileShader(vertexFile.c_str(), true, false);
    GLuint fragmentShader = CompileShader(fragmentFile.c_str(), false, false);
    GLuint patchVertexShader = CompileShader(patchVertexFile.c_str(), true, false);
    // The patch program shades with the same fragment file as the grid, compiled a second time
    // into a shader object of its own.
    GLuint patchFragmentShader = CompileShader(fragmentFile.c_str(), false, false);
    if (!vertexShader || !fragmentShader) {
        LogMessage("One or more ProjectedGrid shaders failed to load/compile");
        // No ShaderContainerGL exists yet to take these shaders, so the ones that did compile are
        // deleted here. shaders_ stays null and both program getters return 0.
        for (GLuint shader : {vertexShader, fragmentShader, patchVertexShader, patchFragmentShader})
            if (shader && GLFunctions().glDeleteShader) GLFunctions().glDeleteShader(shader);
        return;
    }
    if (!patchVertexShader || !patchFragmentShader)
        LogMessage("One or more ProjectedGrid patch shaders failed to load/compile");

    const GLuint userFragmentShader = CompileShader(GetUserShaderFileName(), false, true);
    const GLuint userVertexShader = CompileShader(GetUserVertexShaderFileName(), true, true);
    // Not fatal: the build goes on and hands a 0 to the shader container in place of the failed
    // user shader.
    if (!userFragmentShader || !userVertexShader)
        LogMessage("One or more ProjectedGrid user shaders failed to load/compile");

    const bool labels = ReadBool("enable-renderer-object-names", false);
    shaders_ = new ShaderContainerGL(vertexShader, fragmentShader, patchVertexShader, patchFragmentShader,
                                     userFragmentShader, userVertexShader, extraShaders, labels,
                                     "ProjectedGridOpenGL::");
    const GLuint program = shaders_->GetProgram();
    const GLuint patchProgram = shaders_->GetPatchProgram();
    // shaders_ is set by now and the destructor frees it; the slot tables stay at -1 and no
    // uniform block is made.
    if (!program) {
        LogMessage("Program for ProjectedGrid failed to compile/link");
        return;
    }
    // The grid draws without the patch program, so a failed patch program
    // leaves only the patch table empty.
    if (!patchProgram) LogMessage("Patch Program for ProjectedGrid failed to compile/link");
    // A sampler whose texture never comes (no wakes, say) is never set
    // again, and must not stay on unit 0 beside the cube map.
    OpenGLUtils::AssignSamplerUnits(program, kGridSamplerUnits, kGridSamplerCount);
    OpenGLUtils::AssignSamplerUnits(patchProgram, kGridSamplerUnits, kGridSamplerCount);
    // Only the shading pass reads the surface buffer, and the patch program has no part in it, so
    // just the grid program gets these units.
    if (shadesSurface_) {
        SurfaceBufferGL::AssignSamplerUnits(program);
        if (GLFunctions().glGetUniformLocation)
            surfaceRectLocation_ = GLFunctions().glGetUniformLocation(program, "marv_surfaceRect");
    }

    LookupUniforms(program, gridUniforms_);
    LookupUniforms(patchProgram, patchUniforms_);
    // A linker drops uniforms the program does not use, and they then look up as -1. One missing
    // required uniform, say the breaker amplitude, is enough to switch breakers off for the
    // container. The grid program alone decides this, for the patch program too.
    if (breakingWaves_) {
        for (GridUniformSlot slot : kRequiredBreakerSlots)
            if (gridUniforms_[slot] == -1) breakingWaves_ = 0;
        // The other breaker slots may have been found, so they are cleared in both tables. From
        // here on the constants are computed without breakers and the breaking-wave map counts as
        // absent.
        if (!breakingWaves_)
            for (int slot = 0; slot < kGridUniformCount; ++slot)
                if (IsBreakerSlot(slot)) gridUniforms_.slot[slot] = patchUniforms_.slot[slot] = -1;
    }

    if (capabilities_->hasUBOs) {
        EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
        CreateProgramUniformBlocks(*capabilities_, environmentGL, program, patchProgram, parameterBlock_,
                                   textureHandleBlock_);
        // The wake block gets a zero-filled buffer of its own (no wakes), so
        // its counts never come from the parameter block at the default
        // binding; the wake manager writes its disturbances into this block.
        const char* wakeBlockName = GetWakeParametersBlockName();
        // When the pair reports no such block, wakeBlock_ stays null, which CommitParameters
        // allows for.
        if (OpenGLUtils::GetUniformBlockSizeOfPair(wakeBlockName, program, patchProgram) > 0)
            wakeBlock_ = CreateProgramUniformBlock(wakeBlockName, GL_DYNAMIC_DRAW, GetWakeParametersBinding(),
                                                   *capabilities_, environmentGL, program, patchProgram);
    }
}

void EffectContainerGL::LookupUniforms(GLuint program, GridUniformTable& table)
{
    if (!program) return;
    // The vertex attribute is no uniform; the breaker uniforms count only
    // with breaking waves.
    LookupUniformTable(program, *capabilities_, kGridUniformNames, kGridUniformCount,
                       [this](int slot) {
                           if (slot == kVertexAttribute || (IsBreakerSlot(slot) && !breakingWaves_))
                               return UniformKind::kSkipped;
                           return IsSamplerSlot(slot) ? UniformKind::kSampler : UniformKind::kValue;
                       },
                       table.slot);
    // Below OPENGL_CORE_A the location is not asked for. The name has no prefix because it is a
    // vertex attribute, which glGetUniformLocation would not find.
    if (environment_->GetRendererType() >= OPENGL_CORE_A && GLFunctions().glGetAttribLocation)
        table.slot[kVertexAttribute] = GLFunctions().glGetAttribLocation(program, "vertex");
}

bool EffectContainerGL::SetParameters(bool aboveWater, Camera* camera, const GridFrame& frame)
{
    SetProgramParameters(GetProgram(), gridUniforms_, false, nullptr, aboveWater, camera, frame);
    return true;
}

bool EffectContainerGL::SetPatchParameters(const Matrix4& modelMatrix, bool aboveWater, Camera* camera,
                                           const GridFrame& frame)
{
    SetProgramParameters(GetPatchProgram(), patchUniforms_, true, &modelMatrix, aboveWater, camera, frame);
    return true;
}

// For drawing another patch under the same camera and frame: nothing but the matrix changes, so
// SetPatchParameters must have run before. With uniform blocks the matrix lands in the block's
// memory and needs a CommitParameters before the draw.
void EffectContainerGL::SetPatchMatrix(const Matrix4& modelMatrix)
{
    if (!capabilities_) return;
    float values[16];
    ToFloats(modelMatrix, values);
    OpenGLUtils::SetUniformMatrix4(GetPatchProgram(), patchUniforms_[kModelMatrix], values, Block(),
                                   capabilities_->programUniforms != 0, stream_);
}

bool EffectContainerGL::CommitParameters()
{
    // Without uniform blocks the setters have already written to the program itself, so there is
    // nothing to upload.
    if (!capabilities_ || !capabilities_->hasUBOs) return true;
    // Uploaded before it is bound, so that the draw reads the values just set. The parameter block
    // takes binding 0 and the texture handles binding 1; the wake block has a binding of its own.
    if (parameterBlock_) parameterBlock_->Upload(stream_);
    if (capabilities_->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream_);
    if (parameterBlock_) parameterBlock_->Bind(0, stream_);
    if (capabilities_->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Bind(1, stream_);
    // Bound but not uploaded here, since the wake manager fills this block; a change to it does
    // not pass through the setters.
    if (wakeBlock_) wakeBlock_->Bind(GetWakeParametersBinding(), stream_);
    return true;
}

// Keeps a map's flag and its sampler in agreement: a texture of 0 sets the flag to 0 and binds the
// placeholder, so the sampler still has a texture behind it.
void EffectContainerGL::BindMap(GLuint program, const GridUniformTable& table, bool patch, GLuint texture,
                                GLenum unit, GridUniformSlot samplerSlot, GridUniformSlot hasSlot)
{
    const bool present = texture != 0;
    OpenGLUtils::SetUniform1i(program, table[hasSlot], present ? 1 : 0, Block(), capabilities_->programUniforms != 0,
                              stream_);
    const TextureBindingGL binding(*capabilities_, program, textureHandleBlock_, stream_);
    // On the texture-unit path the map is left bound, which the wrap call below depends on, as
    // wrap modes are set on the bound texture. The placeholder keeps the modes it has.
    binding.Bind(present ? texture : placeholderTexture_, GL_TEXTURE_2D, unit, table[samplerSlot]);
    // The grid samples its maps at their edges, never wrapped.
    if (binding.GetPath() == TextureBindingGL::kTextureUnit && !patch && present)
        OpenGLUtils::SetTextureWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
}

void EffectContainerGL::SetProgramParameters(GLuint program, const GridUniformTable& table, bool patch,
                                             const Matrix4* modelMatrix, bool aboveWater, Camera* camera,
                                             const GridFrame& frame)
{
    // A program of 0, from a failed patch link for instance, ends the call here, yet the public
    // setters still return true.
    if (!program || !environment_ || !capabilities_ || !camera) return;
    const UniformWriterGL write{program, table.slot, Block(), capabilities_->programUniforms != 0, stream_,
                                doublePrecision_ != 0};
    const GridConstants c = ComputeGridConstants(*grid_, *camera, frame, kGridConventionsGL, patch, aboveWater,
                                                 modelMatrix, breakingWaves_ != 0);
// Turns each list entry into one guarded write: an entry with Id X, Kind Scalar and Field y
// becomes a write.Scalar(kX, c.y) that runs only if the constants cover its group. A parameter
// added to the list thus gets its slot, name and upload together, but its Field must exist in
// GridConstants.
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) \
    if (c.Writes(GridParameterGroup::Group)) write.Kind(k##Id, c.Field);
#include "grid/GridParameterList.inc"

    // The programs that place the grid's rows take their spread; the one
    // shading the surface buffer draws a single triangle.
    if (!patch && !shadesSurface_) write.Pair(kGridRowWarp, ParameterPair{frame.warp.start, frame.warp.growth});
    const SeaFrame& sea = grid_->GetSeaFrame();
    const double windDirection = sea.windDirection;
    // The angle is in radians, from the y axis towards x, and the vector is the negative of that
    // direction: 0 gives (0, -1, 0), and pi/2 gives (-1, 0, 0) up to rounding.
    write.Point(kWindDir, Vector3(-std::sin(windDirection), -std::cos(windDirection), 0.0));
    // A zoom of 2 is uploaded as 0.5; the zoom must not be 0.
    write.Scalar(kInvZoom, 1.0 / environment_->GetZoom());

    // Maps: the environment's, else the placeholder with its "has" flag 0.
    const GLuint heightMap = static_cast<GLuint>(sea.heightMap);
    // Without a map the default matrix is written, so a matrix left in the sea frame from an
    // earlier map has no effect.
    const Matrix4 heightMapMatrix = heightMap ? sea.heightMapMatrix : Matrix4();
    BindMap(program, table, patch, heightMap, GetGridSamplerUnit(kHeightMapSampler), kHeightMap, kHasHeightMap);
    write.Matrix(kHeightMapMatrix, heightMapMatrix);
    write.Pair(kHeightMapRangeOffset,
               ParameterPair{environment_->GetHeightMapScale(), environment_->GetHeightMapOffset()});
    // Independent of the map: the flag says only that the host has set a height callback.
    write.Flag(kHasUserHeightMap, environment_->GetUserHeightCallback() != nullptr);

    BindMap(program, table, patch, static_cast<GLuint>(environment_->GetDepthMap()),
            GetGridSamplerUnit(kDepthMapSampler), kDepthMap, kHasDepthMap);
    // With breakers off, whether by the grid, the caller or a missing uniform, the environment's
    // map is ignored: 0 goes to BindMap, which binds the placeholder, and the matrix falls back to
    // the default.
    const GLuint breakingWaveMap = breakingWaves_ ? static_cast<GLuint>(environment_->GetBreakingWaveMap()) : 0;
    BindMap(program, table, patch, breakingWaveMap, GetGridSamplerUnit(kBreakingWaveMapSampler), kBreakingWaveMap,
            kHasBreakingWaveMap);
    write.Matrix(kBreakingWaveMapMatrix, breakingWaveMap ? environment_->GetBreakingWaveMapMatrix() : Matrix4());
}

} // namespace Marova
