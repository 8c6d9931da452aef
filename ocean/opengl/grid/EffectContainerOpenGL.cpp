#include "EffectContainerOpenGL.h"

#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "GridSamplerUnits.h"
#include "GridShaderDefines.h"
#include "opengl/base/HasExtension.h"
#include "opengl/base/ProgramUniformBlocksOpenGL.h"
#include "opengl/base/ShaderContainerOpenGL.h"
#include "opengl/base/ShaderSourceOpenGL.h"
#include "SurfaceBufferOpenGL.h"
#include "opengl/base/TextureBindingOpenGL.h"
#include "opengl/base/UniformBufferOpenGL.h"
#include "opengl/base/UniformTableOpenGL.h"

#include "grid/GridWorldShape.h"
#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "base/LogMessage.h"
#include "grid/ProjectedGrid.h"
#include "base/ShaderFileNames.h"
#include "water/WaterModel.h"

#include <cmath>
#include <string>

namespace Marova {

namespace {

const char* const kGridUniformNames[kGridUniformCount] = {
    "marv_invModelviewProj", "marv_plane", "marv_radii", "marv_oneOverRadii", "marv_basis", "marv_invBasis",
    "marv_north", "marv_northPole", "marv_east", "marv_cameraPos", "marv_gridScale", "vertex", "marv_fogColor",
    "marv_fogDensity", "marv_fogDensityBelow", "marv_cubeMapMatrix", "marv_planarReflectionMapMatrix",
    "marv_floorPlanePoint", "marv_floorPlaneNormal", "marv_planarHeight", "marv_planarAdjust", "marv_modelMatrix",
    "marv_referenceLocation", "marv_hasHeightMap", "marv_heightMap", "marv_heightMapMatrix",
    "marv_hasUserHeightMap", "marv_heightMapRangeOffset", "marv_hasDepthMap", "marv_depthMap",
    "marv_hasBreakingWaveMap", "marv_breakingWaveMap", "marv_breakingWaveMapMatrix", "marv_kexp",
    "marv_breakerWavelength", "marv_breakerWavelengthVariance", "marv_breakerDirection", "marv_breakerAmplitude",
    "marv_breakerPhaseConstant", "marv_breakerDepthFalloff", "marv_surgeDepth", "marv_steepnessVariance",
    "marv_seaLevel", "marv_planarReflectionBlend", "marv_modelview", "marv_projection", "marv_depthOffset",
    "marv_windDir", "marv_underwater", "marv_doubleRefractionColor",
    "marv_doubleRefractionIntensity", "marv_oneOverGamma", "marv_sunIntensity", "marv_invZoom", "marv_zNearFar",
    "marv_reflectivityScale", "marv_transparency", "marv_gridRowWarp"};

// Breaker slots run from the breaking-wave map to the steepness variance.
bool IsBreakerSlot(int slot) { return slot >= kHasBreakingWaveMap && slot <= kSteepnessVariance; }
bool IsSamplerSlot(int slot) { return slot == kHeightMap || slot == kDepthMap || slot == kBreakingWaveMap; }

// The uniforms without which the breaker terms cannot be evaluated.
const GridUniformSlot kRequiredBreakerSlots[] = {kKexp,          kBreakerWavelength,    kBreakerWavelengthVariance,
                                                 kBreakerDirection, kBreakerAmplitude, kBreakerPhaseConstant,
                                                 kSurgeDepth,    kSteepnessVariance};

// What the OpenGL grid programs take: a flat world's grid program works
// relative to the camera, the patch program's sea plane rises 0.1 under a
// camera at sea level, and a round world's tangent plane keeps 0.1 from the
// camera.
constexpr GridConventions kGridConventionsGL{true, 0.1, 0.1};

void Fill(GridUniformTable& table)
{
    for (std::int32_t& slot : table.slot) slot = -1;
}

void ToFloats(const Matrix4& m, float out[16]) { m.ToFloatArray(out); }

void ToFloats(const Matrix3& m, float out[9])
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) out[row * 3 + column] = static_cast<float>(m.elem[row][column]);
}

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
    Fill(gridUniforms_);
    Fill(patchUniforms_);
    environment_ = grid_ ? grid_->GetEnvironment() : nullptr;
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    capabilities_ = environmentGL ? environmentGL->GetCapabilities() : nullptr;
    if (!environment_ || !capabilities_) return;
    if (!stream_) stream_ = environmentGL->GetStream();
    breakingWaves_ = grid_->HasBreakingWaves() && parts.breakers ? 1 : 0;
    doublePrecision_ = ReadBool("ellipsoid-double-precision", false) ? 1 : 0;
    Build(extraShaders);
}

EffectContainerGL::~EffectContainerGL()
{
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
    settings.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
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
    GLuint patchFragmentShader = CompileShader(fragmentFile.c_str(), false, false);
    if (!vertexShader || !fragmentShader) {
        LogMessage("One or more ProjectedGrid shaders failed to load/compile");
        for (GLuint shader : {vertexShader, fragmentShader, patchVertexShader, patchFragmentShader})
            if (shader && GLFunctions().glDeleteShader) GLFunctions().glDeleteShader(shader);
        return;
    }
    if (!patchVertexShader || !patchFragmentShader)
        LogMessage("One or more ProjectedGrid patch shaders failed to load/compile");

    const GLuint userFragmentShader = CompileShader(GetUserShaderFileName(), false, true);
    const GLuint userVertexShader = CompileShader(GetUserVertexShaderFileName(), true, true);
    if (!userFragmentShader || !userVertexShader)
        LogMessage("One or more ProjectedGrid user shaders failed to load/compile");

    const bool labels = ReadBool("enable-renderer-object-names", false);
    shaders_ = new ShaderContainerGL(vertexShader, fragmentShader, patchVertexShader, patchFragmentShader,
                                     userFragmentShader, userVertexShader, extraShaders, labels,
                                     "ProjectedGridOpenGL::");
    const GLuint program = shaders_->GetProgram();
    const GLuint patchProgram = shaders_->GetPatchProgram();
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
    if (shadesSurface_) {
        SurfaceBufferGL::AssignSamplerUnits(program);
        if (GLFunctions().glGetUniformLocation)
            surfaceRectLocation_ = GLFunctions().glGetUniformLocation(program, "marv_surfaceRect");
    }

    LookupUniforms(program, gridUniforms_);
    LookupUniforms(patchProgram, patchUniforms_);
    if (breakingWaves_) {
        for (GridUniformSlot slot : kRequiredBreakerSlots)
            if (gridUniforms_[slot] == -1) breakingWaves_ = 0;
        if (!breakingWaves_)
            for (int slot = kHasBreakingWaveMap; slot <= kSteepnessVariance; ++slot)
                gridUniforms_.slot[slot] = patchUniforms_.slot[slot] = -1;
    }

    if (capabilities_->hasUBOs) {
        EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
        CreateProgramUniformBlocks(*capabilities_, environmentGL, program, patchProgram, parameterBlock_,
                                   textureHandleBlock_);
        // The wake block gets a zero-filled buffer of its own (no wakes), so
        // its counts never come from the parameter block at the default
        // binding; the wake manager writes its disturbances into this block.
        const char* wakeBlockName = GetWakeParametersBlockName();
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
    if (environment_->GetRendererType() >= OPENGL_CORE_A && GLFunctions().glGetAttribLocation)
        table.slot[kVertexAttribute] = GLFunctions().glGetAttribLocation(program, "vertex");
}

bool EffectContainerGL::SetParameters(bool aboveWater, Camera* camera)
{
    SetProgramParameters(GetProgram(), gridUniforms_, false, nullptr, aboveWater, camera);
    return true;
}

bool EffectContainerGL::SetPatchParameters(const Matrix4& modelMatrix, bool aboveWater, Camera* camera)
{
    SetProgramParameters(GetPatchProgram(), patchUniforms_, true, &modelMatrix, aboveWater, camera);
    return true;
}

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
    if (!capabilities_ || !capabilities_->hasUBOs) return true;
    if (parameterBlock_) parameterBlock_->Upload(stream_);
    if (capabilities_->bindlessUBOs) OpenGLUtils::EnableUniformBufferUnifiedMemory(stream_);
    if (parameterBlock_) parameterBlock_->Bind(0, stream_);
    if (capabilities_->bindlessTextures && textureHandleBlock_) textureHandleBlock_->Bind(1, stream_);
    if (wakeBlock_) wakeBlock_->Bind(GetWakeParametersBinding(), stream_);
    return true;
}

void EffectContainerGL::BindMap(GLuint program, const GridUniformTable& table, bool patch, GLuint texture,
                                GLenum unit, GridUniformSlot samplerSlot, GridUniformSlot hasSlot)
{
    const bool present = texture != 0;
    OpenGLUtils::SetUniform1i(program, table[hasSlot], present ? 1 : 0, Block(), capabilities_->programUniforms != 0,
                              stream_);
    const TextureBindingGL binding(*capabilities_, program, textureHandleBlock_, stream_);
    binding.Bind(present ? texture : placeholderTexture_, GL_TEXTURE_2D, unit, table[samplerSlot]);
    // The grid samples its maps at their edges, never wrapped.
    if (binding.GetPath() == TextureBindingGL::kTextureUnit && !patch && present)
        OpenGLUtils::SetTextureWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
}

void EffectContainerGL::SetProgramParameters(GLuint program, const GridUniformTable& table, bool patch,
                                             const Matrix4* modelMatrix, bool aboveWater, Camera* camera)
{
    if (!program || !environment_ || !capabilities_ || !camera) return;
    const UniformBlockData block = Block();
    const bool programUniforms = capabilities_->programUniforms != 0;
    Stream* stream = stream_;
    const Vector3& c = camera->GetPosition();
    const double seaLevel = environment_->GetSeaLevel();
    float m16[16];
    float m9[9];

    auto set1f = [&](GridUniformSlot slot, double v) {
        OpenGLUtils::SetUniform1f(program, table[slot], static_cast<float>(v), block, programUniforms, stream);
    };
    auto set1i = [&](GridUniformSlot slot, int v) {
        OpenGLUtils::SetUniform1i(program, table[slot], v, block, programUniforms, stream);
    };
    auto set3f = [&](GridUniformSlot slot, const Vector3& v) {
        OpenGLUtils::SetUniform3f(program, table[slot], static_cast<float>(v.x), static_cast<float>(v.y),
                                  static_cast<float>(v.z), block, programUniforms, stream);
    };
    auto setMatrix4 = [&](GridUniformSlot slot, const Matrix4& m) {
        ToFloats(m, m16);
        OpenGLUtils::SetUniformMatrix4(program, table[slot], m16, block, programUniforms, stream);
    };
    auto setMatrix3 = [&](GridUniformSlot slot, const Matrix3& m) {
        ToFloats(m, m9);
        OpenGLUtils::SetUniformMatrix3(program, table[slot], m9, block, programUniforms, stream);
    };

    if (doublePrecision_)
        OpenGLUtils::SetUniform3d(program, table[kCameraPos], c.x, c.y, c.z, block, programUniforms, stream);
    else
        set3f(kCameraPos, c);
    if (patch && modelMatrix) setMatrix4(kModelMatrix, *modelMatrix);

    const GridViewParameters view = ComputeGridView(*grid_, *camera, kGridConventionsGL, patch);
    if (!patch) gridRows_ = view.rows;
    // The fit is worked out for the programs that place the grid's rows; the
    // one shading the surface buffer draws a single triangle.
    if (!patch && !shadesSurface_) {
        gridRowWarp_ = grid_->ComputeRowWarp(view.projector, view.rows, camera);
        OpenGLUtils::SetUniform2f(program, table[kGridRowWarp], static_cast<float>(gridRowWarp_.start),
                                  static_cast<float>(gridRowWarp_.growth), block, programUniforms, stream);
    }
    setMatrix4(kInvModelviewProj, view.inverseModelviewProjection);
    setMatrix4(kModelview, view.modelview);
    setMatrix4(kProjection, view.projection);
    set1f(kDepthOffset, grid_->GetDepthOffset());
    OpenGLUtils::SetUniform2f(program, table[kZNearFar], static_cast<float>(grid_->GetNearClip()),
                              static_cast<float>(grid_->GetFarClip()), block, programUniforms, stream);
    setMatrix3(kCubeMapMatrix, environment_->GetEnvironmentMapMatrix());
    setMatrix3(kPlanarReflectionMapMatrix, environment_->GetPlanarReflectionMapMatrix());
    setMatrix4(kGridScale, view.projector);
    setMatrix3(kBasis, view.basis);
    setMatrix3(kInvBasis, view.inverseBasis);

    double windSpeed = 0.0, windDirection = 0.0, fetchLength = 0.0;
    environment_->GetWind(c, windSpeed, windDirection, fetchLength);
    set3f(kWindDir, Vector3(-std::sin(windDirection), -std::cos(windDirection), 0.0));
    set3f(kDoubleRefractionColor, grid_->GetDoubleRefractionColor());
    set1f(kDoubleRefractionIntensity, grid_->GetDoubleRefractionIntensity());
    set1f(kReflectivityScale, grid_->GetReflectivityScale());
    set1f(kPlanarHeight, grid_->GetPlanarHeight());
    set1f(kPlanarReflectionBlend, grid_->GetPlanarReflectionBlend());
    set1f(kOneOverGamma, 1.0 / grid_->GetGamma());
    set1f(kSunIntensity, environment_->GetSunIntensity());
    set1f(kTransparency, environment_->GetTransparency());
    set1f(kInvZoom, 1.0 / environment_->GetZoom());

    // Maps: the environment's, else the placeholder with its "has" flag 0.
    Matrix4 heightMapMatrix;
    const GLuint heightMap = static_cast<GLuint>(environment_->GetHeightMap(heightMapMatrix, camera));
    if (!heightMap) heightMapMatrix = Matrix4();
    BindMap(program, table, patch, heightMap, GetGridSamplerUnit(kHeightMapSampler), kHeightMap, kHasHeightMap);
    setMatrix4(kHeightMapMatrix, heightMapMatrix);
    OpenGLUtils::SetUniform2f(program, table[kHeightMapRangeOffset], environment_->GetHeightMapScale(),
                              environment_->GetHeightMapOffset(), block, programUniforms, stream);
    set1i(kHasUserHeightMap, environment_->GetUserHeightCallback() ? 1 : 0);

    BindMap(program, table, patch, static_cast<GLuint>(environment_->GetDepthMap()),
            GetGridSamplerUnit(kDepthMapSampler), kDepthMap, kHasDepthMap);
    const GLuint breakingWaveMap = breakingWaves_ ? static_cast<GLuint>(environment_->GetBreakingWaveMap()) : 0;
    BindMap(program, table, patch, breakingWaveMap, GetGridSamplerUnit(kBreakingWaveMapSampler), kBreakingWaveMap,
            kHasBreakingWaveMap);
    setMatrix4(kBreakingWaveMapMatrix, breakingWaveMap ? environment_->GetBreakingWaveMapMatrix() : Matrix4());

    Vector3 floorPoint, floorNormal;
    if (!grid_->ComputeFloorPlane(floorPoint, floorNormal, camera)) floorPoint = floorNormal = Vector3();
    set3f(kFloorPlanePoint, floorPoint);
    set3f(kFloorPlaneNormal, floorNormal);
    const SurfaceFog fog = ComputeSurfaceFog(*environment_, aboveWater);
    set1i(kUnderwater, fog.underwater ? 1 : 0);
    set1f(kSeaLevel, seaLevel);
    set3f(kFogColor, fog.color);
    set1f(kFogDensity, fog.density);
    set1f(kFogDensityBelow, fog.densityBelow);

    if (breakingWaves_) {
        const BreakingWavesParameters& breakers = environment_->GetBreakingWavesParameters();
        Vector3 direction = breakers.direction;
        if (grid_->GetWaterModel()) grid_->GetWaterModel()->GetBreakingWaveDirection(direction, environment_, camera);
        set1f(kKexp, breakers.kexp);
        set1f(kBreakerWavelength, breakers.wavelength);
        set1f(kBreakerWavelengthVariance, breakers.wavelengthVariance);
        set3f(kBreakerDirection, direction);
        set1f(kBreakerAmplitude, breakers.amplitude);
        set1f(kBreakerPhaseConstant, breakers.phaseConstant);
        set1f(kSurgeDepth, breakers.surgeDepth);
        set1f(kSteepnessVariance, breakers.steepnessVariance);
        set1f(kBreakerDepthFalloff, breakers.depthFalloff);
    }

    const GridWorldShape shape = ComputeGridWorldShape(*grid_, *camera, kGridConventionsGL, patch, aboveWater);
    OpenGLUtils::SetUniform4f(program, table[kPlane], static_cast<float>(shape.plane.x),
                              static_cast<float>(shape.plane.y), static_cast<float>(shape.plane.z),
                              static_cast<float>(shape.plane.w), block, programUniforms, stream);
    if (!shape.round) return;
    // The grid program's pole is the world's axis, also over the pole itself.
    set3f(kNorthPole, patch ? shape.northPole : grid_->GetPolarAxis());
    set3f(kNorth, shape.north);
    set3f(kEast, shape.east);
    set3f(kRadii, shape.radii);
    set3f(kOneOverRadii, shape.oneOverRadii);
    set1f(kPlanarAdjust, grid_->GetPlanarAdjust());
    set3f(kReferenceLocation, shape.referenceLocation);
}

} // namespace Marova
