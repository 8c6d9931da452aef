#pragma once
// The free functions every OpenGL class of the ocean builds on: creating and
// deleting buffers, textures, shaders and programs; binding geometry on the
// classic, vertex-array-object and NVIDIA bindless paths; looking uniforms up
// and setting them. The caller picks the path from GLCapabilities; these
// functions only carry it out. Functions that change OpenGL state take the
// Stream to issue through last; creation, deletion and queries call OpenGL
// directly. A zero object name, a -1 location or a negative offset makes a
// function do nothing.
//
// Matrices go to OpenGL row after row (the library's elem[row][column]), so
// in GLSL `m * v` is the library's row-vector product v * M and `v * m` the
// column-vector product M * v.
#include "GLSLHeader.h"
#include "OpenGLHeaders.h"

#include <Marova/MarovaAllocator.h>

#include <cstdint>
#include <vector>

namespace Marova {

class Camera;
class Environment;
class EnvironmentGL;
class Stream;
struct GLCapabilities;

// Uniform blocks shared by the programs, with their fixed binding points:
// "marv_ShaderParameters_UBO" (0), "marv_TextureHandles_UBO" (1) and
// "marv_WakeParameters" (2).
const char* GetShaderParametersBlockName();
const char* GetTextureHandlesBlockName();
const char* GetWakeParametersBlockName();
int GetWakeParametersBinding();

// One vertex attribute of a program: location (-1 when the program lacks
// it), float component count and byte offset in the vertex.
struct AttributeRecord {
    std::int32_t location;
    std::int32_t components;
    std::int32_t offset;
};
static_assert(sizeof(AttributeRecord) == 12, "attribute records are 12 bytes");
using AttributeList = std::vector<AttributeRecord, MarovaAllocator<AttributeRecord>>;

// Where a uniform setter writes. Empty (the default): the value is issued as
// a uniform at a location. Otherwise the value is stored in the system-memory
// copy of a uniform block at a byte offset; a write that would not fit inside
// the block's size is dropped.
struct UniformBlockData {
    UniformBlockData() = default;
    UniformBlockData(std::uint8_t* blockData, int blockSize) : data(blockData), size(blockSize), active(true) {}

    std::uint8_t* data = nullptr;
    int size = 0;
    bool active = false;
};

// A sampler uniform's name and the texture unit it reads.
struct SamplerUnit {
    const char* name;
    GLenum unit;
};

namespace OpenGLUtils {

// --- Buffers ---------------------------------------------------------------

GLuint CreateBuffer(GLenum target, int size, GLenum usage, const void* data, bool directStateAccess);
GLuint CreateBufferDirect(int size, GLenum usage, const void* data);
GLuint CreateBufferClassic(GLenum target, int size, GLenum usage, const void* data);
void UpdateBuffer(GLuint buffer, int offset, int size, const void* data, bool directStateAccess, GLenum target,
                  Stream* stream);
// Writes the texture's resident handle at the offset; the handle also lands
// in *handleOut (the caller's system copy).
void UpdateBufferTextureHandle(GLuint buffer, int offset, int size, std::uint64_t* handleOut,
                               bool directStateAccess, GLenum target, Stream* stream, GLuint texture);
// Releases the buffer's per-context records (vertex array objects for
// GL_ARRAY_BUFFER, resident addresses for any target), deletes it and sets
// the name to 0. The environment may be null.
void DeleteBuffer(GLuint& buffer, GLenum target, EnvironmentGL* environment);
void MakeBufferResident(GLuint buffer, GLenum access);
std::uint64_t GetBufferGPUAddress(GLuint buffer);

// --- Textures --------------------------------------------------------------

void DeleteTexture(GLuint& texture, EnvironmentGL* environment);
void MakeTextureResident(GLuint texture);
std::uint64_t GetTextureHandle(GLuint texture);
// On the bound GL_TEXTURE_2D.
void SetTextureFilter(GLint minFilter, GLint magFilter);
void SetTextureWrap(GLint wrapS, GLint wrapT);
void BindTexture2D(GLuint texture, GLenum unit, Stream* stream);
// Binds the texture on the unit and sets the sampler uniform to the unit's
// index. Samplers are always plain uniforms: the block is never written.
void BindTexture2DSampler(GLuint texture, GLenum unit, GLuint program, int samplerLocation, UniformBlockData block,
                          bool programUniforms, Stream* stream);
void BindTextureCubeSampler(GLuint texture, GLenum unit, GLuint program, int samplerLocation,
                            UniformBlockData block, bool programUniforms, Stream* stream);
void UnbindTexture2D(GLenum unit, Stream* stream);
void UnbindTextureCube(GLenum unit, Stream* stream);
// 0 to 15 for GL_TEXTURE0 to GL_TEXTURE15, else -1.
int TextureUnitIndex(GLenum unit);

// --- Geometry ----------------------------------------------------------------

void BindVertexBuffer(GLuint buffer, bool useVertexArrayObjects, Stream* stream);
void BindVertexAndIndexBuffers(GLuint vertexBuffer, GLuint indexBuffer, bool useVertexArrayObjects, Stream* stream);
void UnbindVertexBuffer(bool useVertexArrayObjects, Stream* stream);
void UnbindVertexAndIndexBuffers(bool useVertexArrayObjects, Stream* stream);
void UnbindGeometry(const GLCapabilities& capabilities, const Environment* environment, Stream* stream);
void EnableGeometryUnifiedMemory(Stream* stream);
void DisableGeometryUnifiedMemory(Stream* stream);
void EnableVertexAttribUnifiedMemory(Stream* stream);
void DisableVertexAttribUnifiedMemory(Stream* stream);
void EnableUniformBufferUnifiedMemory(Stream* stream);
void DisableUniformBufferUnifiedMemory(Stream* stream);
void SetGeometryAddresses(GLuint vertexBuffer, int vertexBufferSize, GLuint attributeIndex, int offset,
                          GLuint indexBuffer, int indexBufferSize, bool enableClientStates, Stream* stream);
void SetAttributeAddresses(GLuint buffer, int bufferSize, const AttributeList& attributes, Stream* stream);
void SetAttributePointers(const AttributeList& attributes, int stride, Stream* stream);
void DisableAttributeArrays(const AttributeList& attributes, Stream* stream);

// The camera's viewport (x, y, width, height), or OpenGL's when the camera
// has none.
void GetCameraViewport(const Camera* camera, int viewport[4]);

// --- Shaders and programs --------------------------------------------------------

// Compiles header + user text + source into a new shader object. A compile
// failure is logged (the label, then the info log) and the object is still
// returned: the failure surfaces when the program links. 0 when no object
// could be created.
GLuint CompileShader(bool vertex, const char* header, const char* user, const char* source,
                     const char* errorLabel);
// Sends the object's info log (shader or program) to the message sink.
void LogInfoLog(GLuint object);
void DetachShader(GLuint program, GLuint& shader);
void DetachAndDeleteShader(GLuint program, GLuint& shader);
void DeleteProgram(GLuint& program);
// Sets each listed sampler the linked program declares as a plain uniform to
// its unit's index (the program's own state, so it holds for every later
// draw); names the program lacks are skipped. The current program is kept.
void AssignSamplerUnits(GLuint program, const SamplerUnit* samplers, int count);
// The environment's user vertex or fragment text; empty when not enabled or
// when the environment has none.
MarovaString GetUserShaderText(bool vertex, bool enabled, const Environment* environment);

// --- Uniform blocks and lookups ------------------------------------------------------

// -1 for program 0 or an empty name, 0 when the program has no such block.
int GetUniformBlockSize(GLuint program, const char* blockName);
// Large enough for the block of either program (a block one program lacks
// counts as 0); -1 when neither program can be asked.
int GetUniformBlockSizeOfPair(const char* blockName, GLuint program, GLuint patchProgram);
void SetUniformBlockBinding(GLuint program, const char* blockName, GLuint binding);
void SetUniformBlockBindingOfPair(GLuint program, GLuint patchProgram, const char* blockName, GLuint binding);
void BindUniformBlock(GLuint binding, GLuint buffer, Stream* stream);
void UnbindUniformBlock(GLuint binding, Stream* stream);
void SetUniformBufferAddress(GLuint binding, GLuint buffer, int size, Stream* stream);

int GetUniformLocation(GLuint program, const char* name);
// The byte offset of a block member; -1 when absent or outside any block.
int GetUniformOffset(GLuint program, const char* name);
int GetUniformLocationFormatted(GLuint program, const char* format, int index);
int GetUniformOffsetFormatted(GLuint program, const char* format, int index);

using UniformLookup = int (*)(GLuint program, const char* name);
// Sampler uniforms live in a block only when textures are bindless and
// blocks are in use; otherwise they are looked up by location.
UniformLookup ChooseUniformLookup(const GLCapabilities& capabilities);
// Other uniforms live in a block whenever blocks are in use.
UniformLookup ChooseValueLookup(const GLCapabilities& capabilities);
int LookupUniform(UniformLookup lookup, GLuint program, const char* name);

// --- Uniform setters ---------------------------------------------------------------
// With an active block the value is stored in it at the byte offset given
// as location; otherwise it is issued as ProgramUniform* (programUniforms
// set) or Uniform* on the bound program.

void SetUniform1f(GLuint program, int location, float v0, UniformBlockData block, bool programUniforms,
                  Stream* stream);
void SetUniform2f(GLuint program, int location, float v0, float v1, UniformBlockData block, bool programUniforms,
                  Stream* stream);
void SetUniform3f(GLuint program, int location, float v0, float v1, float v2, UniformBlockData block,
                  bool programUniforms, Stream* stream);
void SetUniform4f(GLuint program, int location, float v0, float v1, float v2, float v3, UniformBlockData block,
                  bool programUniforms, Stream* stream);
void SetUniform1i(GLuint program, int location, int v0, UniformBlockData block, bool programUniforms,
                  Stream* stream);
void SetUniform3d(GLuint program, int location, double v0, double v1, double v2, UniformBlockData block,
                  bool programUniforms, Stream* stream);
// Nine floats, column after column; in a block the std140 layout of three
// 12-byte columns at +0, +16 and +32 (the padding is left untouched).
void SetUniformMatrix3(GLuint program, int location, const float* value, UniformBlockData block,
                       bool programUniforms, Stream* stream);
void SetUniformMatrix4(GLuint program, int location, const float* value, UniformBlockData block,
                       bool programUniforms, Stream* stream);
// The texture's resident bindless handle as a uniform.
void SetUniformTexture(GLuint program, int location, GLuint texture, bool programUniforms, Stream* stream);

} // namespace OpenGLUtils
} // namespace Marova
