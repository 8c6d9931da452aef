#pragma once
// The projected grid's programs for one (stream, camera) pair: the grid
// program and the patch program (host geometry drawn as sea surface). It
// assembles the GLSL sources from the resource folder and the configuration,
// links both programs, gives their samplers their fixed units, looks up the
// grid's uniforms, makes the uniform blocks and uploads the grid's uniforms
// each frame. The water model, lighting model
// and wake manager set their own uniforms on the same programs.
#include "opengl/base/OpenGLHeaders.h"
#include "opengl/base/OpenGLUtils.h"

#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>
#include <Marova/UserShaderList.h>

#include "grid/ProjectedGrid.h"

#include <cstdint>

namespace Marova {

class Camera;
class Environment;
class EnvironmentGL;
class ShaderContainerGL;
class Stream;
class UniformBufferGL;
struct GLCapabilities;
struct GridFrame;

// Slots of the grid's uniform table: the parameters every renderer's grid
// programs take (grid/GridParameterList.inc), then the OpenGL programs' own.
// kVertexAttribute holds the location of the vertex attribute "vertex"; the
// others a uniform location, or the byte offset in
// "marv_ShaderParameters_UBO" when uniform blocks are used.
enum GridUniformSlot {
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) k##Id,
#include "grid/GridParameterList.inc"
    kVertexAttribute, kHasHeightMap, kHeightMap, kHeightMapMatrix, kHasUserHeightMap, kHeightMapRangeOffset,
    kHasDepthMap, kDepthMap, kHasBreakingWaveMap, kBreakingWaveMap, kBreakingWaveMapMatrix, kWindDir, kInvZoom,
    kGridRowWarp,
    kGridUniformCount
};

// The GLSL name of a slot ("vertex" for the attribute).
const char* GetGridUniformName(GridUniformSlot slot);

// -1 marks a name the program lacks.
struct GridUniformTable {
    std::int32_t slot[kGridUniformCount];
    std::int32_t operator[](GridUniformSlot index) const { return slot[index]; }
};

// The parts of the sea a container's programs draw. A program built without
// one leaves its code out for draws that cannot show it: a rasterizer on the
// host runs both sides of every test, also those the whole draw skips.
struct GridProgramParts {
    bool breakers = true; // as the grid has them
    bool wakes = true;
    bool kelvinWakes = true;
    bool propWashes = true;
    bool depthMap = true; // the scene depth behind the water
    // The grid's position alone, for the decals' depth texture: no colour,
    // and nothing handed on to the pixels.
    bool depthOnly = false;
    // The sea shaded once per pixel (SurfaceBufferOpenGL.h): the grid's pixels
    // write what its vertices hand on into the surface buffer, and one
    // triangle over the view shades the sea from it.
    bool writesSurface = false;
    bool shadesSurface = false;

    int Index() const
    {
        return (breakers ? 0 : 1) + (wakes ? 0 : 2) + (depthMap ? 0 : 4) + (depthOnly ? 8 : 0) + (kelvinWakes ? 0 : 16) +
               (propWashes ? 0 : 32) + (writesSurface ? 64 : 0) + (shadesSurface ? 128 : 0);
    }
};

class EffectContainerGL {
public:
    // Builds everything; without the grid's environment nothing is built.
    // extraShaders are the host's shader objects linked into both programs;
    // placeholderTexture is bound where a map is missing.
    EffectContainerGL(Stream* stream, Camera* camera, ProjectedGrid* grid, const UserShaderList& extraShaders,
                      GLuint placeholderTexture, const GridProgramParts& parts = GridProgramParts());
    ~EffectContainerGL();

    EffectContainerGL(const EffectContainerGL&) = delete;
    EffectContainerGL& operator=(const EffectContainerGL&) = delete;

    // Uploads the grid program's uniforms (the program is bound, or
    // programUniforms is on), the grid placed by the frame worked out for
    // the camera (ComputeGridFrame, with its rows). Always true.
    bool SetParameters(bool aboveWater, Camera* camera, const GridFrame& frame);
    // The same for the patch program, with the host's model matrix.
    bool SetPatchParameters(const Matrix4& modelMatrix, bool aboveWater, Camera* camera, const GridFrame& frame);
    // Only "marv_modelMatrix" of the patch program.
    void SetPatchMatrix(const Matrix4& modelMatrix);
    // Uploads the parameter block and binds the blocks. Always true.
    bool CommitParameters();

    // 0 when the build failed.
    GLuint GetProgram() const;
    GLuint GetPatchProgram() const;
    UniformBufferGL* GetParameterBlock() const { return parameterBlock_; }
    UniformBufferGL* GetTextureHandleBlock() const { return textureHandleBlock_; }
    // "marv_WakeParameters" with uniform blocks; null otherwise.
    UniformBufferGL* GetWakeBlock() const { return wakeBlock_; }
    int GetVertexAttribLocation() const { return gridUniforms_[kVertexAttribute]; }
    // The shading pass's "marv_surfaceRect" (SurfaceBufferGL::GetViewRect); -1 elsewhere.
    int GetSurfaceRectLocation() const { return surfaceRectLocation_; }
    int GetPatchVertexAttribLocation() const { return patchUniforms_[kVertexAttribute]; }
    const GridUniformTable& GetUniforms() const { return gridUniforms_; }
    bool HasBreakingWaves() const { return breakingWaves_ != 0; }
    Stream* GetStream() const { return stream_; }

    // Compiles one of the grid's shader files with the header, defines,
    // common file and user text; 0 when a file is missing.
    GLuint CompileShader(const char* fileName, bool vertex, bool userFunctions);

private:
    void Build(const UserShaderList& extraShaders);
    void LookupUniforms(GLuint program, GridUniformTable& table);
    void SetProgramParameters(GLuint program, const GridUniformTable& table, bool patch,
                              const Matrix4* modelMatrix, bool aboveWater, Camera* camera, const GridFrame& frame);
    void BindMap(GLuint program, const GridUniformTable& table, bool patch, GLuint texture, GLenum unit,
                 GridUniformSlot samplerSlot, GridUniformSlot hasSlot);
    UniformBlockData Block() const;

    Stream* stream_;
    Camera* camera_;
    ProjectedGrid* grid_;
    ShaderContainerGL* shaders_ = nullptr;
    GridUniformTable gridUniforms_;
    GridUniformTable patchUniforms_;
    UniformBufferGL* parameterBlock_ = nullptr;
    UniformBufferGL* textureHandleBlock_ = nullptr;
    UniformBufferGL* wakeBlock_ = nullptr;
    std::uint8_t breakingWaves_ = 0;
    std::uint8_t wakes_ = 1;
    std::uint8_t kelvinWakes_ = 1;
    std::uint8_t propWashes_ = 1;
    std::uint8_t depthMap_ = 1;
    std::uint8_t depthOnly_ = 0;
    std::uint8_t writesSurface_ = 0;
    std::uint8_t shadesSurface_ = 0;
    std::uint8_t vertexArrays_ = 0;
    std::uint8_t doublePrecision_ = 0;
    Environment* environment_ = nullptr;
    const GLCapabilities* capabilities_ = nullptr;
    GLuint placeholderTexture_ = 0;
    int surfaceRectLocation_ = -1;
};

} // namespace Marova
