/*
 * Wraps the OpenGL work of the renderer in free functions for buffers, textures, geometry binding,
 * shaders and uniforms. Creation, deletion, compilation and queries call OpenGL at once and need a
 * current context, while bindings, buffer updates and uniform values go through the Stream they
 * are given. Uniforms follow one path: a lookup turns a name into a location or a block offset,
 * and a setter then either passes the value to the stream or stores it in a system copy of the
 * block, which UpdateBuffer can upload. Missing entry points, null streams and failed lookups
 * mostly turn a call into a no-op.
 */
#include "OpenGLUtils.h"

#include "BufferAddressManagerOpenGL.h"
#include "GLCapabilities.h"
#include "GLEntryPoints.h"
#include "GLExtensions.h"
#include "TextureResidencyManagerOpenGL.h"
#include "VAOManagerOpenGL.h"

#include <Marova/Allocator.h>
#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "EnvironmentOpenGL.h"
#include "base/LogMessage.h"

#include <cstdio>
#include <cstring>

namespace Marova {

// A block name has to match the one declared in the shader source exactly, since OpenGL finds
// blocks by string. A name it does not know gives GL_INVALID_INDEX, which the block helpers below
// treat as a block that is absent.
const char* GetShaderParametersBlockName() { return "marv_ShaderParameters_UBO"; }
const char* GetTextureHandlesBlockName() { return "marv_TextureHandles_UBO"; }
const char* GetWakeParametersBlockName() { return "marv_WakeParameters"; }
int GetWakeParametersBinding() { return 2; }

namespace OpenGLUtils {

namespace {

// Entries can be null when the driver lacks a function, so test a pointer before calling through
// it.
const GLEntryPoints& GL() { return GLFunctions(); }

// Stores bytes at a block offset; false when the value does not fit inside
// the block, so a member a program places beyond the block size is dropped.
bool Fits(const UniformBlockData& block, int offset, int width)
{
    // Checking the size against the width first keeps the subtraction from going negative, and
    // subtracting avoids the overflow that offset + width could cause. In a 64-byte block a 4-byte
    // value fits at offset 60 (60 <= 60) but not at 61.
    return block.data && offset >= 0 && block.size >= width && offset <= block.size - width;
}

void Store(const UniformBlockData& block, int offset, const void* value, int width)
{
    if (Fits(block, offset, width)) std::memcpy(block.data + offset, value, static_cast<std::size_t>(width));
}

void BindSampler(GLenum target, GLuint texture, GLenum unit, GLuint program, int location, bool programUniforms,
                 Stream* stream)
{
    // The unit must be made active first, because BindTexture attaches to the active unit. It
    // stays active afterwards.
    stream->ActiveTexture(unit);
    stream->BindTexture(target, texture);
    // A sampler uniform holds the unit's index, not its enum: GL_TEXTURE3 is stored as 3. Without
    // programUniforms the value goes to the program in use, so that must already be the right one.
    SetUniform1i(program, location, TextureUnitIndex(unit), UniformBlockData(), programUniforms, stream);
}

} // namespace

// --- Buffers -------------------------------------------------------------------

GLuint CreateBuffer(GLenum target, int size, GLenum usage, const void* data, bool directStateAccess)
{
    // The target matters only on the classic path. Neither path falls back to the other, so a
    // result of 0 means the chosen one lacks its entry points.
    return directStateAccess ? CreateBufferDirect(size, usage, data) : CreateBufferClassic(target, size, usage, data);
}

GLuint CreateBufferDirect(int size, GLenum usage, const void* data)
{
    if (!GL().glCreateBuffers || !GL().glNamedBufferData) return 0;
    GLuint buffer = 0;
    GL().glCreateBuffers(1, &buffer);
    // A null data pointer still allocates size bytes but leaves their contents undefined.
    GL().glNamedBufferData(buffer, size, data, usage);
    return buffer;
}

GLuint CreateBufferClassic(GLenum target, int size, GLenum usage, const void* data)
{
    if (!GL().glGenBuffers || !GL().glBindBuffer || !GL().glBufferData) return 0;
    GLuint buffer = 0;
    GL().glGenBuffers(1, &buffer);
    // This replaces whatever was bound to target, and the binding ends at 0, not at its earlier
    // value. For GL_ELEMENT_ARRAY_BUFFER the binding belongs to the current vertex array, so
    // creating an index buffer while one is bound changes that array.
    GL().glBindBuffer(target, buffer);
    GL().glBufferData(target, size, data, usage);
    GL().glBindBuffer(target, 0);
    return buffer;
}

void UpdateBuffer(GLuint buffer, int offset, int size, const void* data, bool directStateAccess, GLenum target,
                  Stream* stream)
{
    // A negative offset is what a failed uniform lookup returns, so such an update is dropped
    // here.
    if (offset < 0 || !stream) return;
    if (directStateAccess) {
        // The direct path leaves every binding as it was; the one below ends with target bound to
        // 0.
        stream->NamedBufferSubData(buffer, offset, size, data);
        return;
    }
    stream->BindBuffer(target, buffer);
    stream->BufferSubData(target, offset, size, data);
    stream->BindBuffer(target, 0);
}

void UpdateBufferTextureHandle(GLuint buffer, int offset, int size, std::uint64_t* handleOut,
                               bool directStateAccess, GLenum target, Stream* stream, GLuint texture)
{
    if (offset < 0 || !stream) return;
    if (directStateAccess) {
        // The stream gets the texture's name as well as handleOut, so producing the handle is part
        // of the stream operation and not something done here beforehand.
        stream->WriteTextureHandleNamed(buffer, offset, size, handleOut, texture);
        return;
    }
    stream->BindBuffer(target, buffer);
    stream->WriteTextureHandle(target, offset, size, handleOut, texture);
    stream->BindBuffer(target, 0);
}

void DeleteBuffer(GLuint& buffer, GLenum target, EnvironmentGL* environment)
{
    if (!buffer) return;
    if (environment) {
        // The managers must let go before the name is deleted. OpenGL may hand the same name to
        // the next buffer, which would then match a vertex array or address recorded for the old
        // one. Only vertex buffers are reported to the vertex array manager.
        if (target == GL_ARRAY_BUFFER && environment->GetVAOManager())
            environment->GetVAOManager()->ReleaseBuffer(buffer);
        if (environment->GetBufferAddressManager()) environment->GetBufferAddressManager()->Release(buffer);
    }
    if (GL().glDeleteBuffers) GL().glDeleteBuffers(1, &buffer);
    // The caller's variable is cleared even when the driver has no delete function, so a second
    // call returns at the top.
    buffer = 0;
}

void MakeBufferResident(GLuint buffer, GLenum access)
{
    if (buffer && GL().glMakeNamedBufferResidentNV) GL().glMakeNamedBufferResidentNV(buffer, access);
}

std::uint64_t GetBufferGPUAddress(GLuint buffer)
{
    // Stays 0 when the driver cannot report addresses, so callers can read 0 as no address.
    GLuint64EXT address = 0;
    if (GL().glGetNamedBufferParameterui64vNV)
        GL().glGetNamedBufferParameterui64vNV(buffer, GL_BUFFER_GPU_ADDRESS_NV, &address);
    return address;
}

// --- Textures ------------------------------------------------------------------

void DeleteTexture(GLuint& texture, EnvironmentGL* environment)
{
    if (!texture) return;
    // As with buffers, residency is released while the texture name is still valid and before
    // OpenGL can reuse it.
    if (environment && environment->GetTextureResidencyManager())
        environment->GetTextureResidencyManager()->Release(texture);
    glDeleteTextures(1, &texture);
    texture = 0;
}

void MakeTextureResident(GLuint texture)
{
    if (!texture || !GL().glGetTextureHandleARB || !GL().glMakeTextureHandleResidentARB) return;
    // Asking for the handle freezes the texture's sampling parameters, so filters and wrap modes
    // must be set before this point. OpenGL also reports an error if the handle is already
    // resident in this context.
    GL().glMakeTextureHandleResidentARB(GL().glGetTextureHandleARB(texture));
}

std::uint64_t GetTextureHandle(GLuint texture)
{
    if (!texture || !GL().glGetTextureHandleARB) return 0;
    return GL().glGetTextureHandleARB(texture);
}

void SetTextureFilter(GLint minFilter, GLint magFilter)
{
    // Applies to the texture bound to GL_TEXTURE_2D on the active unit, so bind it first. The same
    // holds for SetTextureWrap.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

void SetTextureWrap(GLint wrapS, GLint wrapT)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
}

void BindTexture2D(GLuint texture, GLenum unit, Stream* stream)
{
    if (!stream) return;
    stream->ActiveTexture(unit);
    stream->BindTexture(GL_TEXTURE_2D, texture);
}

// The block argument is accepted but ignored: the unit index is set as an ordinary uniform, so
// samplerLocation has to be a location and not a block offset.
void BindTexture2DSampler(GLuint texture, GLenum unit, GLuint program, int samplerLocation, UniformBlockData,
                          bool programUniforms, Stream* stream)
{
    if (stream) BindSampler(GL_TEXTURE_2D, texture, unit, program, samplerLocation, programUniforms, stream);
}

void BindTextureCubeSampler(GLuint texture, GLenum unit, GLuint program, int samplerLocation, UniformBlockData,
                            bool programUniforms, Stream* stream)
{
    if (stream) BindSampler(GL_TEXTURE_CUBE_MAP, texture, unit, program, samplerLocation, programUniforms, stream);
}

void UnbindTexture2D(GLenum unit, Stream* stream)
{
    BindTexture2D(0, unit, stream);
}

void UnbindTextureCube(GLenum unit, Stream* stream)
{
    if (!stream) return;
    stream->ActiveTexture(unit);
    stream->BindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

int TextureUnitIndex(GLenum unit)
{
    // GL_TEXTURE5 gives 5. GL_TEXTURE16 and above give -1, as does a plain index such as 5,
    // because the function expects the enum.
    if (unit >= GL_TEXTURE0 && unit <= GL_TEXTURE15) return static_cast<int>(unit - GL_TEXTURE0);
    return -1;
}

// --- Geometry ----------------------------------------------------------------------

void BindVertexBuffer(GLuint buffer, bool useVertexArrayObjects, Stream* stream)
{
    if (!stream) return;
    if (useVertexArrayObjects) {
        // The vertex array comes first so that attribute pointers and the index buffer set
        // afterwards are recorded in it and not in the one bound before.
        stream->BindVertexArrayForBuffer(buffer);
        stream->BindBuffer(GL_ARRAY_BUFFER, buffer);
    } else {
        stream->BindBuffer(GL_ARRAY_BUFFER, buffer);
        stream->EnableClientState(GL_VERTEX_ARRAY);
    }
}

void BindVertexAndIndexBuffers(GLuint vertexBuffer, GLuint indexBuffer, bool useVertexArrayObjects, Stream* stream)
{
    if (!stream) return;
    BindVertexBuffer(vertexBuffer, useVertexArrayObjects, stream);
    // The index buffer binding is part of vertex array state, so it must follow the vertex array
    // bind inside BindVertexBuffer.
    stream->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

void UnbindVertexBuffer(bool useVertexArrayObjects, Stream* stream)
{
    if (!stream) return;
    if (useVertexArrayObjects)
        stream->BindVertexArray(0);
    else
        stream->DisableClientState(GL_VERTEX_ARRAY);
    stream->BindBuffer(GL_ARRAY_BUFFER, 0);
}

void UnbindVertexAndIndexBuffers(bool useVertexArrayObjects, Stream* stream)
{
    if (!stream) return;
    // The vertex array is unbound before the index buffer. In the other order, binding index
    // buffer 0 would strip the index buffer from the vertex array still in use.
    UnbindVertexBuffer(useVertexArrayObjects, stream);
    stream->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void UnbindGeometry(const GLCapabilities& capabilities, const Environment* environment, Stream* stream)
{
    if (!stream) return;
    // With bindless buffers the geometry comes from address ranges, so there are no buffer
    // bindings to undo, only the client states that switch OpenGL to addresses.
    if (capabilities.bindlessVertexBuffers) {
        DisableGeometryUnifiedMemory(stream);
        return;
    }
    // The comparison relies on the order of the renderer enum: values from OPENGL_CORE_A upward
    // take the vertex array path, while lower ones, or a null environment, use the legacy client
    // state.
    if (environment && environment->GetRendererType() >= OPENGL_CORE_A)
        stream->BindVertexArray(0);
    else
        stream->DisableClientState(GL_VERTEX_ARRAY);
    stream->BindBuffer(GL_ARRAY_BUFFER, 0);
    stream->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void EnableGeometryUnifiedMemory(Stream* stream)
{
    if (!stream) return;
    // While these states are on, OpenGL fetches vertices and indices from the ranges set by
    // SetGeometryAddresses and SetAttributeAddresses and ignores the bound buffers. They need
    // turning off before ordinary buffer drawing resumes.
    stream->EnableClientState(GL_VERTEX_ATTRIB_ARRAY_UNIFIED_NV);
    stream->EnableClientState(GL_ELEMENT_ARRAY_UNIFIED_NV);
}

void DisableGeometryUnifiedMemory(Stream* stream)
{
    if (!stream) return;
    stream->DisableClientState(GL_VERTEX_ATTRIB_ARRAY_UNIFIED_NV);
    stream->DisableClientState(GL_ELEMENT_ARRAY_UNIFIED_NV);
}

void EnableVertexAttribUnifiedMemory(Stream* stream)
{
    if (stream) stream->EnableClientState(GL_VERTEX_ATTRIB_ARRAY_UNIFIED_NV);
}

void DisableVertexAttribUnifiedMemory(Stream* stream)
{
    if (stream) stream->DisableClientState(GL_VERTEX_ATTRIB_ARRAY_UNIFIED_NV);
}

void EnableUniformBufferUnifiedMemory(Stream* stream)
{
    if (stream) stream->EnableClientState(GL_UNIFORM_BUFFER_UNIFIED_NV);
}

void DisableUniformBufferUnifiedMemory(Stream* stream)
{
    if (stream) stream->DisableClientState(GL_UNIFORM_BUFFER_UNIFIED_NV);
}

void SetGeometryAddresses(GLuint vertexBuffer, int vertexBufferSize, GLuint attributeIndex, int offset,
                          GLuint indexBuffer, int indexBufferSize, bool enableClientStates, Stream* stream)
{
    if (!stream) return;
    // Pass false when the caller has already enabled the client states. The ranges can be set
    // either way but are used only while those states are on.
    if (enableClientStates) EnableGeometryUnifiedMemory(stream);
    // The length is what remains after the offset: a 4096-byte buffer with offset 12 gives a range
    // of 4084 bytes, so the range ends where the buffer does.
    stream->BufferAddressRangeForBuffer(vertexBuffer, GL_VERTEX_ATTRIB_ARRAY_ADDRESS_NV, attributeIndex, offset,
                                        vertexBufferSize - offset);
    stream->BufferAddressRangeForBuffer(indexBuffer, GL_ELEMENT_ARRAY_ADDRESS_NV, 0, 0, indexBufferSize);
}

void SetAttributeAddresses(GLuint buffer, int bufferSize, const AttributeList& attributes, Stream* stream)
{
    if (!stream) return;
    for (const AttributeRecord& attribute : attributes) {
        // A negative location means the shader does not use the attribute. Cast to unsigned it
        // would become a huge index, so the record is skipped.
        if (attribute.location < 0) continue;
        stream->BufferAddressRangeForBuffer(buffer, GL_VERTEX_ATTRIB_ARRAY_ADDRESS_NV,
                                            static_cast<unsigned>(attribute.location), attribute.offset,
                                            bufferSize - attribute.offset);
    }
}

void SetAttributePointers(const AttributeList& attributes, int stride, Stream* stream)
{
    if (!stream) return;
    for (const AttributeRecord& attribute : attributes) {
        if (attribute.location < 0) continue;
        const auto index = static_cast<unsigned>(attribute.location);
        // Reads from the buffer bound to GL_ARRAY_BUFFER at this moment, so BindVertexBuffer must
        // run first. The offset travels in the pointer argument: an offset of 12 is passed as the
        // address 12.
        stream->VertexAttribPointer(index, attribute.components, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(static_cast<std::intptr_t>(attribute.offset)));
        stream->EnableVertexAttribArray(index);
    }
}

void DisableAttributeArrays(const AttributeList& attributes, Stream* stream)
{
    if (!stream) return;
    // Uses the same location test as SetAttributePointers, so passing the same list disables
    // exactly the arrays that were enabled.
    for (const AttributeRecord& attribute : attributes)
        if (attribute.location >= 0) stream->DisableVertexAttribArray(static_cast<unsigned>(attribute.location));
}

void GetCameraViewport(const Camera* camera, int viewport[4])
{
    // GetViewport may refuse, and then all four values are replaced by OpenGL's own. That query
    // bypasses any stream, so it sees only viewport changes that have already reached the context.
    if (camera && camera->GetViewport(viewport[0], viewport[1], viewport[2], viewport[3])) return;
    GLint current[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, current);
    for (int i = 0; i < 4; ++i) viewport[i] = current[i];
}

// --- Shaders and programs ----------------------------------------------------------

GLuint CompileShader(bool vertex, const char* header, const char* user, const char* source, const char* errorLabel)
{
    const GLEntryPoints& gl = GL();
    if (!gl.glCreateShader || !gl.glShaderSource || !gl.glCompileShader || !gl.glGetShaderiv) return 0;
    const GLuint shader = gl.glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (!shader) return 0;
    // The three parts are joined without separators, so each needs its own trailing newline if the
    // next begins with a directive. A #version line has to lead the header. Null parts become
    // empty strings, because OpenGL needs a valid pointer for each.
    const GLchar* sources[3] = {header ? header : "", user ? user : "", source ? source : ""};
    gl.glShaderSource(shader, 3, sources, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        const char* label = errorLabel ? errorLabel : "";
        LogMessage(label);
        LogInfoLog(shader);
        std::printf("%s\n", label);
    }
    // The name is returned even when compilation failed, so a nonzero result does not prove
    // success. The caller has to delete the shader in both cases.
    return shader;
}

void LogInfoLog(GLuint object)
{
    const GLEntryPoints& gl = GL();
    GLint length = 0;
    // The ARB query accepts shaders and programs alike, so it needs no type test. Otherwise
    // glIsShader decides which of the two core queries fits the name.
    const bool arb = gl.glGetObjectParameterivARB && gl.glGetInfoLogARB && HasExtension("GL_ARB_shader_objects");
    const bool shader = !arb && gl.glIsShader && gl.glIsShader(object);
    if (arb) {
        gl.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    } else if (shader) {
        if (gl.glGetShaderiv) gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    } else if (gl.glGetProgramiv) {
        gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length counts the terminator, so an empty log gives 0 or 1. Only lengths below
    // 1 stop here.
    if (length < 1) return;

    auto* text = static_cast<char*>(GetAllocator()->Allocate(static_cast<std::size_t>(length) + 1));
    if (!text) return;
    text[0] = '\0';
    GLsizei written = 0;
    if (arb)
        gl.glGetInfoLogARB(object, length, &written, text);
    else if (shader)
        gl.glGetShaderInfoLog(object, length, &written, text);
    else
        gl.glGetProgramInfoLog(object, length, &written, text);
    // Terminates the text at the count the driver reports. A count outside 0 to length yields an
    // empty message; the extra byte allocated above makes index length itself valid.
    text[written >= 0 && written <= length ? written : 0] = '\0';
    LogMessage(text);
    GetAllocator()->Free(text);
}

void DetachShader(GLuint program, GLuint& shader)
{
    if (!program || !shader) return;
    if (GL().glDetachShader) GL().glDetachShader(program, shader);
    // Only forgets the caller's name after detaching; the shader object is not deleted, unlike in
    // DetachAndDeleteShader. With no program the function returns early and the name is kept.
    shader = 0;
}

void DetachAndDeleteShader(GLuint program, GLuint& shader)
{
    if (!program || !shader) return;
    if (GL().glDetachShader) GL().glDetachShader(program, shader);
    if (GL().glDeleteShader) GL().glDeleteShader(shader);
    shader = 0;
}

void DeleteProgram(GLuint& program)
{
    if (!program) return;
    if (GL().glDeleteProgram) GL().glDeleteProgram(program);
    program = 0;
}

void AssignSamplerUnits(GLuint program, const SamplerUnit* samplers, int count)
{
    const GLEntryPoints& gl = GL();
    if (!program || !samplers || !gl.glGetUniformLocation || !gl.glUseProgram || !gl.glUniform1i) return;
    GLint previous = 0;
    // glUniform1i writes to the program in use, so the program is switched for the loop and the
    // earlier one put back. This happens directly on the context, not through a stream.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    gl.glUseProgram(program);
    for (int i = 0; i < count; ++i) {
        const GLint location = gl.glGetUniformLocation(program, samplers[i].name);
        const int unit = TextureUnitIndex(samplers[i].unit);
        // A sampler the linker removed has location -1, and a unit outside the supported range has
        // index -1. Both are skipped, leaving the sampler at its earlier value.
        if (location != -1 && unit >= 0) gl.glUniform1i(location, unit);
    }
    gl.glUseProgram(static_cast<GLuint>(previous));
}

MarovaString GetUserShaderText(bool vertex, bool enabled, const Environment* environment)
{
    if (!enabled || !environment) return MarovaString();
    const char* text = vertex ? environment->GetUserVertexShaderText() : environment->GetUserFragmentShaderText();
    return text ? MarovaString(text) : MarovaString();
}

// --- Uniform blocks and lookups --------------------------------------------------------

int GetUniformBlockSize(GLuint program, const char* blockName)
{
    const GLEntryPoints& gl = GL();
    // A missing program or name gives -1, while a block the program lacks gives 0. Callers should
    // take only positive results as a real size.
    if (!program || !blockName || !*blockName) return -1;
    if (!gl.glGetUniformBlockIndex || !gl.glGetActiveUniformBlockiv) return 0;
    const GLuint index = gl.glGetUniformBlockIndex(program, blockName);
    if (index == GL_INVALID_INDEX) return 0;
    GLint size = 0;
    gl.glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    return size;
}

int GetUniformBlockSizeOfPair(const char* blockName, GLuint program, GLuint patchProgram)
{
    // Both programs write into one system copy at their own offsets, so the
    // copy must hold the larger of the two blocks.
    const int size = GetUniformBlockSize(program, blockName);
    const int patchSize = GetUniformBlockSize(patchProgram, blockName);
    // A pair without a patch program still works: sizes 256 and -1 give 256.
    return size > patchSize ? size : patchSize;
}

void SetUniformBlockBinding(GLuint program, const char* blockName, GLuint binding)
{
    const GLEntryPoints& gl = GL();
    if (!program || !blockName || !gl.glGetUniformBlockIndex || !gl.glUniformBlockBinding) return;
    const GLuint index = gl.glGetUniformBlockIndex(program, blockName);
    // The binding is stored in the program and lasts until it is linked again. A block that is
    // absent or was optimised out is left alone.
    if (index != GL_INVALID_INDEX) gl.glUniformBlockBinding(program, index, binding);
}

void SetUniformBlockBindingOfPair(GLuint program, GLuint patchProgram, const char* blockName, GLuint binding)
{
    SetUniformBlockBinding(program, blockName, binding);
    SetUniformBlockBinding(patchProgram, blockName, binding);
}

void BindUniformBlock(GLuint binding, GLuint buffer, Stream* stream)
{
    if (stream) stream->BindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
}

void UnbindUniformBlock(GLuint binding, Stream* stream)
{
    BindUniformBlock(binding, 0, stream);
}

void SetUniformBufferAddress(GLuint binding, GLuint buffer, int size, Stream* stream)
{
    // The address-based counterpart of BindUniformBlock, used by OpenGL only while
    // EnableUniformBufferUnifiedMemory is in effect. The range starts at the beginning of the
    // buffer.
    if (stream) stream->BufferAddressRangeForBuffer(buffer, GL_UNIFORM_BUFFER_ADDRESS_NV, binding, 0, size);
}

int GetUniformLocation(GLuint program, const char* name)
{
    if (!program || !name || !GL().glGetUniformLocation) return -1;
    return GL().glGetUniformLocation(program, name);
}

int GetUniformOffset(GLuint program, const char* name)
{
    const GLEntryPoints& gl = GL();
    if (!program || !name || !gl.glGetUniformIndices || !gl.glGetActiveUniformsiv) return -1;
    GLuint index = GL_INVALID_INDEX;
    gl.glGetUniformIndices(program, 1, &name, &index);
    if (index == GL_INVALID_INDEX) return -1;
    GLint offset = -1;
    // Uniforms outside any block report offset -1, so they look the same as names that were not
    // found, and the setters skip both.
    gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
    return offset;
}

int GetUniformLocationFormatted(GLuint program, const char* format, int index)
{
    char name[256];
    // The format must hold exactly one int conversion: "waves[%d]" with index 3 looks up
    // "waves[3]". Names longer than 255 characters are cut and will then normally not be found.
    std::snprintf(name, sizeof(name), format, index);
    return GetUniformLocation(program, name);
}

int GetUniformOffsetFormatted(GLuint program, const char* format, int index)
{
    char name[256];
    std::snprintf(name, sizeof(name), format, index);
    return GetUniformOffset(program, name);
}

UniformLookup ChooseUniformLookup(const GLCapabilities& capabilities)
{
    // Offsets are chosen only when textures are bindless too, because an ordinary sampler cannot
    // be a block member and needs a location. ChooseValueLookup has no such limit. The result must
    // match the setter: offsets go with an active block, locations with an inactive one.
    return capabilities.hasUBOs && capabilities.bindlessTextures ? &GetUniformOffset : &GetUniformLocation;
}

UniformLookup ChooseValueLookup(const GLCapabilities& capabilities)
{
    return capabilities.hasUBOs ? &GetUniformOffset : &GetUniformLocation;
}

int LookupUniform(UniformLookup lookup, GLuint program, const char* name)
{
    return lookup ? lookup(program, name) : -1;
}

// --- Uniform setters -----------------------------------------------------------------

void SetUniform1f(GLuint program, int location, float v0, UniformBlockData block, bool programUniforms,
                  Stream* stream)
{
    // In this and the following setters, location is a byte offset when the block is active and a
    // uniform location otherwise. A value of -1 means not found in both cases.
    if (location == -1) return;
    if (block.active) {
        // Writes system memory only, so a null stream is fine on this path and the shader sees the
        // value only after the block is uploaded.
        Store(block, location, &v0, 4);
    } else if (stream) {
        if (programUniforms)
            stream->ProgramUniform1f(program, location, v0);
        else
            stream->Uniform1f(location, v0);
    }
}

void SetUniform2f(GLuint program, int location, float v0, float v1, UniformBlockData block, bool programUniforms,
                  Stream* stream)
{
    if (location == -1) return;
    if (block.active) {
        const float value[2] = {v0, v1};
        Store(block, location, value, 8);
    } else if (stream) {
        if (programUniforms)
            stream->ProgramUniform2f(program, location, v0, v1);
        else
            stream->Uniform2f(location, v0, v1);
    }
}

void SetUniform3f(GLuint program, int location, float v0, float v1, float v2, UniformBlockData block,
                  bool programUniforms, Stream* stream)
{
    if (location == -1) return;
    if (block.active) {
        const float value[3] = {v0, v1, v2};
        // Writes 12 bytes, not 16: std140 lets a following float occupy the last four, and a wider
        // store would overwrite it.
        Store(block, location, value, 12);
    } else if (stream) {
        if (programUniforms)
            stream->ProgramUniform3f(program, location, v0, v1, v2);
        else
            stream->Uniform3f(location, v0, v1, v2);
    }
}

void SetUniform4f(GLuint program, int location, float v0, float v1, float v2, float v3, UniformBlockData block,
                  bool programUniforms, Stream* stream)
{
    if (location == -1) return;
    if (block.active) {
        const float value[4] = {v0, v1, v2, v3};
        Store(block, location, value, 16);
    } else if (stream) {
        if (programUniforms)
            stream->ProgramUniform4f(program, location, v0, v1, v2, v3);
        else
            stream->Uniform4f(location, v0, v1, v2, v3);
    }
}

void SetUniform1i(GLuint program, int location, int v0, UniformBlockData block, bool programUniforms,
                  Stream* stream)
{
    if (location == -1) return;
    if (block.active) {
        // The fixed-width copy guarantees that exactly the four bytes of a GLSL int are stored.
        const std::int32_t value = v0;
        Store(block, location, &value, 4);
    } else if (stream) {
        if (programUniforms)
            stream->ProgramUniform1i(program, location, v0);
        else
            stream->Uniform1i(location, v0);
    }
}

void SetUniform3d(GLuint program, int location, double v0, double v1, double v2, UniformBlockData block,
                  bool programUniforms, Stream* stream)
{
    if (location == -1) return;
    if (block.active) {
        const double value[3] = {v0, v1, v2};
        Store(block, location, value, 24);
    } else if (stream) {
        if (programUniforms)
            stream->ProgramUniform3d(program, location, v0, v1, v2);
        else
            stream->Uniform3d(location, v0, v1, v2);
    }
}

void SetUniformMatrix3(GLuint program, int location, const float* value, UniformBlockData block,
                       bool programUniforms, Stream* stream)
{
    if (location == -1 || !value) return;
    if (block.active) {
        // std140: each column takes 16 bytes; the whole matrix must fit.
        if (!Fits(block, location, 44)) return;
        // The source columns are packed three floats apart, the stored ones 16 bytes apart. At
        // offset 64 they land at 64, 80 and 96, ending at byte 108, which is the 44 bytes tested
        // above (32 + 12). Testing the whole first avoids storing only some columns.
        for (int column = 0; column < 3; ++column) Store(block, location + 16 * column, value + 3 * column, 12);
    } else if (stream) {
        if (programUniforms)
            stream->ProgramUniformMatrix3fv(program, location, 1, GL_FALSE, value);
        else
            stream->UniformMatrix3fv(location, 1, GL_FALSE, value);
    }
}

void SetUniformMatrix4(GLuint program, int location, const float* value, UniformBlockData block,
                       bool programUniforms, Stream* stream)
{
    if (location == -1 || !value) return;
    if (block.active) {
        // Four-float columns are already 16 bytes each, so the std140 layout equals the source and
        // a single 64-byte copy is enough.
        Store(block, location, value, 64);
    } else if (stream) {
        if (programUniforms)
            stream->ProgramUniformMatrix4fv(program, location, 1, GL_FALSE, value);
        else
            stream->UniformMatrix4fv(location, 1, GL_FALSE, value);
    }
}

void SetUniformTexture(GLuint program, int location, GLuint texture, bool programUniforms, Stream* stream)
{
    // There is no block path here, so location must be a real uniform location. A handle kept in a
    // buffer is written with UpdateBufferTextureHandle instead.
    if (location == -1 || !stream) return;
    if (programUniforms)
        stream->ProgramUniformTextureHandle(program, location, texture);
    else
        stream->UniformTextureHandle(location, texture);
}

} // namespace OpenGLUtils
} // namespace Marova
