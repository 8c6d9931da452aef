/*
 * Carries out each stream command at once on the current context. OpenGL 1.1 calls are linked
 * directly; newer ones fetch their pointer from GLFunctions() at every call, so a reload of the
 * table takes effect immediately, and a null pointer drops the command without a report. The
 * methods at the end take a buffer or texture name, ask the environment's managers for the
 * matching vertex array, GPU address or handle, and pass the result to the plain commands above
 * them.
 */
#include "OpenGLImmediateStream.h"

#include "BufferAddressManagerOpenGL.h"
#include "GLEntryPoints.h"
#include "TextureResidencyManagerOpenGL.h"
#include "VAOManagerOpenGL.h"

#include "EnvironmentOpenGL.h"

#include <algorithm>
#include <type_traits>

namespace Marova {

// The interface spells the GL types by their fixed-size equivalents.
static_assert(std::is_same_v<GLenum, unsigned> && std::is_same_v<GLuint, unsigned> && std::is_same_v<GLint, int> &&
              std::is_same_v<GLsizei, int> && std::is_same_v<GLboolean, unsigned char> &&
              std::is_same_v<GLbitfield, unsigned> && std::is_same_v<GLintptr, std::ptrdiff_t> &&
              std::is_same_v<GLsizeiptr, std::ptrdiff_t> && std::is_same_v<GLuint64, std::uint64_t>);

// The four reserved calls issue no OpenGL command; the two that return something answer with a
// constant.
void OpenGLImmediateStream::Reserved1() {}

void OpenGLImmediateStream::Reserved2() {}

bool OpenGLImmediateStream::Reserved3()
{
    return true;
}

int OpenGLImmediateStream::Reserved4()
{
    return 0;
}

void OpenGLImmediateStream::Enable(unsigned cap)
{
    glEnable(cap);
}

void OpenGLImmediateStream::Disable(unsigned cap)
{
    glDisable(cap);
}

// When the entry point is missing the command is dropped, and later attribute calls act on
// whatever state is current.
void OpenGLImmediateStream::BindVertexArray(unsigned array)
{
    if (auto function = GLFunctions().glBindVertexArray) function(array);
}

// The element buffer binding is stored in the bound vertex array, so a caller using both binds the
// vertex array first; the other order would change the previous array's element buffer.
void OpenGLImmediateStream::BindBuffer(unsigned target, unsigned buffer)
{
    if (auto function = GLFunctions().glBindBuffer) function(target, buffer);
}

// Takes a raw GPU address, which the caller must have obtained from a resident buffer.
// BufferAddressRangeForBuffer does that lookup from a buffer name.
void OpenGLImmediateStream::BufferAddressRangeNV(unsigned pname, unsigned index, std::uint64_t address, std::ptrdiff_t length)
{
    if (auto function = GLFunctions().glBufferAddressRangeNV) function(pname, index, address, length);
}

// Client arrays belong to the fixed-function pipeline, so this needs a context that still has it.
// For texture coordinates it acts on the unit chosen by ClientActiveTexture.
void OpenGLImmediateStream::EnableClientState(unsigned array)
{
    glEnableClientState(array);
}

void OpenGLImmediateStream::DisableClientState(unsigned array)
{
    glDisableClientState(array);
}

// The Uniform calls below write to the program made current here, while the ProgramUniform calls
// name theirs and do not depend on it.
void OpenGLImmediateStream::UseProgram(unsigned program)
{
    if (auto function = GLFunctions().glUseProgram) function(program);
}

// With an array buffer bound, pointer is a byte offset into it, and that buffer is recorded with
// the attribute. BindBuffer therefore comes before this call, and a later rebinding does not move
// the attribute.
void OpenGLImmediateStream::VertexAttribPointer(unsigned index, int size, unsigned type, unsigned char normalized, int stride, const void* pointer)
{
    if (auto function = GLFunctions().glVertexAttribPointer) function(index, size, type, normalized, stride, pointer);
}

void OpenGLImmediateStream::VertexPointer(int size, unsigned type, int stride, const void* pointer)
{
    glVertexPointer(size, type, stride, pointer);
}

void OpenGLImmediateStream::EnableVertexAttribArray(unsigned index)
{
    if (auto function = GLFunctions().glEnableVertexAttribArray) function(index);
}

void OpenGLImmediateStream::DisableVertexAttribArray(unsigned index)
{
    if (auto function = GLFunctions().glDisableVertexAttribArray) function(index);
}

void OpenGLImmediateStream::DrawArrays(unsigned mode, int first, int count)
{
    glDrawArrays(mode, first, count);
}

// Both arrays hold drawCount entries: first {0, 10} with count {4, 6} draws vertices 0 to 3 and 10
// to 15. Without the entry point nothing is drawn; there is no fall back to single draws.
void OpenGLImmediateStream::MultiDrawArrays(unsigned mode, const int* first, const int* count, int drawCount)
{
    if (auto function = GLFunctions().glMultiDrawArrays) function(mode, first, count, drawCount);
}

// With an element buffer bound, indices is a byte offset, so starting at the 100th GL_UNSIGNED_INT
// after the first means passing 400.
void OpenGLImmediateStream::DrawElements(unsigned mode, int count, unsigned type, const void* indices)
{
    glDrawElements(mode, count, type, indices);
}

// The indices array itself is read from client memory, but each of its entries is a byte offset
// when an element buffer is bound.
void OpenGLImmediateStream::MultiDrawElements(unsigned mode, const int* count, unsigned type, const void* const* indices, int drawCount)
{
    if (auto function = GLFunctions().glMultiDrawElements) function(mode, count, type, indices, drawCount);
}

// The vertex counts come from a command record, not from the arguments. With a draw indirect
// buffer bound, indirect is a byte offset into it.
void OpenGLImmediateStream::DrawArraysIndirect(unsigned mode, const void* indirect)
{
    if (auto function = GLFunctions().glDrawArraysIndirect) function(mode, indirect);
}

// A stride of 0 means the records are packed, 16 bytes apart for array draws.
void OpenGLImmediateStream::MultiDrawArraysIndirect(unsigned mode, const void* indirect, int drawCount, int stride)
{
    if (auto function = GLFunctions().glMultiDrawArraysIndirect) function(mode, indirect, drawCount, stride);
}

void OpenGLImmediateStream::DrawElementsIndirect(unsigned mode, unsigned type, const void* indirect)
{
    if (auto function = GLFunctions().glDrawElementsIndirect) function(mode, type, indirect);
}

// An indexed record has one more field than an array record, so a stride of 0 here steps 20 bytes.
void OpenGLImmediateStream::MultiDrawElementsIndirect(unsigned mode, unsigned type, const void* indirect, int drawCount, int stride)
{
    if (auto function = GLFunctions().glMultiDrawElementsIndirect) function(mode, type, indirect, drawCount, stride);
}

// Divisor 0 advances the attribute per vertex and 1 per instance. The setting stays with the
// vertex array, so it must be put back to 0 before the same index feeds per-vertex data.
void OpenGLImmediateStream::VertexAttribDivisor(unsigned index, unsigned divisor)
{
    if (auto function = GLFunctions().glVertexAttribDivisor) function(index, divisor);
}

void OpenGLImmediateStream::BlendFunc(unsigned sourceFactor, unsigned destinationFactor)
{
    glBlendFunc(sourceFactor, destinationFactor);
}

void OpenGLImmediateStream::FrontFace(unsigned mode)
{
    glFrontFace(mode);
}

// The mask also governs Clear: with depth writes off, clearing the depth buffer has no effect.
// ColorMask limits colour clears in the same way.
void OpenGLImmediateStream::DepthMask(unsigned char flag)
{
    glDepthMask(flag);
}

void OpenGLImmediateStream::ColorMask(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    glColorMask(red, green, blue, alpha);
}

void OpenGLImmediateStream::PolygonMode(unsigned face, unsigned mode)
{
    glPolygonMode(face, mode);
}

// Expects GL_TEXTURE0 plus the unit, not the bare unit number. BindTexture and the texture
// commands that follow act on the unit chosen here.
void OpenGLImmediateStream::ActiveTexture(unsigned texture)
{
    if (auto function = GLFunctions().glActiveTexture) function(texture);
}

// This selector is separate from ActiveTexture: it steers texture coordinate arrays, and moving
// one leaves the other where it was.
void OpenGLImmediateStream::ClientActiveTexture(unsigned texture)
{
    if (auto function = GLFunctions().glClientActiveTexture) function(texture);
}

void OpenGLImmediateStream::BindTexture(unsigned target, unsigned texture)
{
    glBindTexture(target, texture);
}

// Writes by buffer name and so disturbs no binding. OpenGL copies the data before returning, which
// lets callers pass the address of a local variable.
void OpenGLImmediateStream::NamedBufferSubData(unsigned buffer, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data)
{
    if (auto function = GLFunctions().glNamedBufferSubData) function(buffer, offset, size, data);
}

// Writes to whatever buffer is bound to target, so the caller must bind the intended one first.
void OpenGLImmediateStream::BufferSubData(unsigned target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data)
{
    if (auto function = GLFunctions().glBufferSubData) function(target, offset, size, data);
}

// Besides the indexed slot, this replaces the general binding of target, so a BufferSubData on the
// same target afterwards writes to this buffer.
void OpenGLImmediateStream::BindBufferBase(unsigned target, unsigned index, unsigned buffer)
{
    if (auto function = GLFunctions().glBindBufferBase) function(target, index, buffer);
}

// The ProgramUniform calls leave the program in use alone. A location of -1, as returned for a
// uniform the linker removed, is ignored by OpenGL without an error.
void OpenGLImmediateStream::ProgramUniform1f(unsigned program, int location, float v0)
{
    if (auto function = GLFunctions().glProgramUniform1f) function(program, location, v0);
}

void OpenGLImmediateStream::ProgramUniform2f(unsigned program, int location, float v0, float v1)
{
    if (auto function = GLFunctions().glProgramUniform2f) function(program, location, v0, v1);
}

void OpenGLImmediateStream::ProgramUniform3f(unsigned program, int location, float v0, float v1, float v2)
{
    if (auto function = GLFunctions().glProgramUniform3f) function(program, location, v0, v1, v2);
}

void OpenGLImmediateStream::ProgramUniform4f(unsigned program, int location, float v0, float v1, float v2, float v3)
{
    if (auto function = GLFunctions().glProgramUniform4f) function(program, location, v0, v1, v2, v3);
}

// The double versions fit only uniforms declared double in the shader; OpenGL rejects a mismatch
// with a float uniform instead of converting the value.
void OpenGLImmediateStream::ProgramUniform1d(unsigned program, int location, double v0)
{
    if (auto function = GLFunctions().glProgramUniform1d) function(program, location, v0);
}

void OpenGLImmediateStream::ProgramUniform2d(unsigned program, int location, double v0, double v1)
{
    if (auto function = GLFunctions().glProgramUniform2d) function(program, location, v0, v1);
}

void OpenGLImmediateStream::ProgramUniform3d(unsigned program, int location, double v0, double v1, double v2)
{
    if (auto function = GLFunctions().glProgramUniform3d) function(program, location, v0, v1, v2);
}

void OpenGLImmediateStream::ProgramUniform4d(unsigned program, int location, double v0, double v1, double v2, double v3)
{
    if (auto function = GLFunctions().glProgramUniform4d) function(program, location, v0, v1, v2, v3);
}

// Samplers are set through the integer call as well, with the bare unit number: 3 for unit 3, not
// GL_TEXTURE3.
void OpenGLImmediateStream::ProgramUniform1i(unsigned program, int location, int v0)
{
    if (auto function = GLFunctions().glProgramUniform1i) function(program, location, v0);
}

// The Uniform calls write to the current program, so UseProgram must come first.
void OpenGLImmediateStream::Uniform1f(int location, float v0)
{
    if (auto function = GLFunctions().glUniform1f) function(location, v0);
}

void OpenGLImmediateStream::Uniform2f(int location, float v0, float v1)
{
    if (auto function = GLFunctions().glUniform2f) function(location, v0, v1);
}

void OpenGLImmediateStream::Uniform3f(int location, float v0, float v1, float v2)
{
    if (auto function = GLFunctions().glUniform3f) function(location, v0, v1, v2);
}

void OpenGLImmediateStream::Uniform4f(int location, float v0, float v1, float v2, float v3)
{
    if (auto function = GLFunctions().glUniform4f) function(location, v0, v1, v2, v3);
}

void OpenGLImmediateStream::Uniform1d(int location, double v0)
{
    if (auto function = GLFunctions().glUniform1d) function(location, v0);
}

void OpenGLImmediateStream::Uniform2d(int location, double v0, double v1)
{
    if (auto function = GLFunctions().glUniform2d) function(location, v0, v1);
}

void OpenGLImmediateStream::Uniform3d(int location, double v0, double v1, double v2)
{
    if (auto function = GLFunctions().glUniform3d) function(location, v0, v1, v2);
}

void OpenGLImmediateStream::Uniform4d(int location, double v0, double v1, double v2, double v3)
{
    if (auto function = GLFunctions().glUniform4d) function(location, v0, v1, v2, v3);
}

void OpenGLImmediateStream::Uniform1i(int location, int v0)
{
    if (auto function = GLFunctions().glUniform1i) function(location, v0);
}

// The value is a 64-bit texture handle, not a texture name; ProgramUniformTextureHandle makes the
// conversion.
void OpenGLImmediateStream::ProgramUniformHandleui64ARB(unsigned program, int location, std::uint64_t value)
{
    if (auto function = GLFunctions().glProgramUniformHandleui64ARB) function(program, location, value);
}

void OpenGLImmediateStream::UniformHandleui64ARB(int location, std::uint64_t value)
{
    if (auto function = GLFunctions().glUniformHandleui64ARB) function(location, value);
}

// Reads 9 floats for each matrix, so a count of 2 needs 18. They are taken column by column unless
// transpose is set.
void OpenGLImmediateStream::UniformMatrix3fv(int location, int count, unsigned char transpose, const float* value)
{
    if (auto function = GLFunctions().glUniformMatrix3fv) function(location, count, transpose, value);
}

// Reads 16 floats for each matrix, in the same column order.
void OpenGLImmediateStream::UniformMatrix4fv(int location, int count, unsigned char transpose, const float* value)
{
    if (auto function = GLFunctions().glUniformMatrix4fv) function(location, count, transpose, value);
}

void OpenGLImmediateStream::ProgramUniformMatrix3fv(unsigned program, int location, int count, unsigned char transpose, const float* value)
{
    if (auto function = GLFunctions().glProgramUniformMatrix3fv) function(program, location, count, transpose, value);
}

void OpenGLImmediateStream::ProgramUniformMatrix4fv(unsigned program, int location, int count, unsigned char transpose, const float* value)
{
    if (auto function = GLFunctions().glProgramUniformMatrix4fv) function(program, location, count, transpose, value);
}

void OpenGLImmediateStream::TexEnvf(unsigned target, unsigned pname, float param)
{
    glTexEnvf(target, pname, param);
}

void OpenGLImmediateStream::TexEnvi(unsigned target, unsigned pname, int param)
{
    glTexEnvi(target, pname, param);
}

// Replaces texels in storage that must already exist. If a pixel unpack buffer is bound, pixels is
// an offset into it, so client memory needs that binding at 0.
void OpenGLImmediateStream::TexSubImage2D(unsigned target, int level, int xOffset, int yOffset, int width, int height, unsigned format, unsigned type, const void* pixels)
{
    glTexSubImage2D(target, level, xOffset, yOffset, width, height, format, type, pixels);
}

// Rebuilds the smaller levels from the base level of the texture bound to target, so it belongs
// after the base level has been written. Without the entry point the levels keep their old
// contents.
void OpenGLImmediateStream::GenerateMipmap(unsigned target)
{
    if (auto function = GLFunctions().glGenerateMipmap) function(target);
}

// Framebuffer 0 is the context's default one. The viewport does not follow the binding, so a
// target of another size needs its own Viewport call.
void OpenGLImmediateStream::BindFramebuffer(unsigned target, unsigned framebuffer)
{
    if (auto function = GLFunctions().glBindFramebuffer) function(target, framebuffer);
}

void OpenGLImmediateStream::Viewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
}

void OpenGLImmediateStream::Clear(unsigned mask)
{
    glClear(mask);
}

// Each push needs its PopAttrib, or the driver's limited stack fills up. Client state has a
// separate stack with its own pair of calls, so the two can be balanced independently.
void OpenGLImmediateStream::PushAttrib(unsigned mask)
{
    glPushAttrib(mask);
}

void OpenGLImmediateStream::PushClientAttrib(unsigned mask)
{
    glPushClientAttrib(mask);
}

void OpenGLImmediateStream::PopAttrib()
{
    glPopAttrib();
}

void OpenGLImmediateStream::PopClientAttrib()
{
    glPopClientAttrib();
}
// The vertex array manager supplies the array kept for this buffer, and binding goes through
// BindVertexArray with its test for the entry point. The environment and its manager must exist,
// as neither is tested here.
void OpenGLImmediateStream::BindVertexArrayForBuffer(unsigned buffer)
{
    BindVertexArray(GetEnvironmentGL()->GetVAOManager()->GetVAO(buffer));
}

// Turns a buffer name and byte offset into the absolute address that BufferAddressRangeNV expects.
void OpenGLImmediateStream::BufferAddressRangeForBuffer(unsigned buffer, unsigned pname, unsigned index, int offset,
                                                        std::int64_t length)
{
    const std::uint64_t address = GetEnvironmentGL()->GetBufferAddressManager()->GetAddress(buffer);
    // The offset is widened with its sign before the unsigned addition, so a negative one steps
    // back: address 0x1000 with offset 16 gives 0x1010, and with -16 gives 0xFF0.
    BufferAddressRangeNV(pname, index, address + static_cast<std::uint64_t>(static_cast<std::int64_t>(offset)),
                         static_cast<std::ptrdiff_t>(length));
}

namespace {

// The handle goes to the caller's copy first; the buffer write never reads
// more than the handle's own 8 bytes, whatever size the caller passes.
std::uint64_t ResolveHandle(EnvironmentGL* environment, unsigned texture, std::uint64_t* handleOut)
{
    const std::uint64_t handle = environment->GetTextureResidencyManager()->GetHandle(texture);
    if (handleOut) *handleOut = handle;
    return handle;
}

// Size 16 becomes 8, 4 stays 4 and -1 becomes 0. The cap matters because the source is a single
// local handle, and a larger write would read past it on the stack.
std::ptrdiff_t HandleWriteSize(std::int64_t size)
{
    return static_cast<std::ptrdiff_t>(std::clamp<std::int64_t>(size, 0, sizeof(std::uint64_t)));
}

} // namespace

// The caller's copy is filled even when the buffer write is dropped for want of its entry point,
// since the handle is resolved beforehand.
void OpenGLImmediateStream::WriteTextureHandleNamed(unsigned buffer, std::int64_t offset, std::int64_t size,
                                                    std::uint64_t* handleOut, unsigned texture)
{
    const std::uint64_t handle = ResolveHandle(GetEnvironmentGL(), texture, handleOut);
    NamedBufferSubData(buffer, static_cast<std::ptrdiff_t>(offset), HandleWriteSize(size), &handle);
}

// Differs from the named form in writing through target, so the destination buffer must be bound
// there before the call.
void OpenGLImmediateStream::WriteTextureHandle(unsigned target, std::int64_t offset, std::int64_t size,
                                               std::uint64_t* handleOut, unsigned texture)
{
    const std::uint64_t handle = ResolveHandle(GetEnvironmentGL(), texture, handleOut);
    BufferSubData(target, static_cast<std::ptrdiff_t>(offset), HandleWriteSize(size), &handle);
}

// No copy of the handle is wanted here, hence the null passed to ResolveHandle. The program need
// not be in use.
void OpenGLImmediateStream::ProgramUniformTextureHandle(unsigned program, int location, unsigned texture)
{
    ProgramUniformHandleui64ARB(program, location, ResolveHandle(GetEnvironmentGL(), texture, nullptr));
}

// The counterpart for the program in use: UseProgram must have selected the one that location
// belongs to.
void OpenGLImmediateStream::UniformTextureHandle(int location, unsigned texture)
{
    UniformHandleui64ARB(location, ResolveHandle(GetEnvironmentGL(), texture, nullptr));
}

} // namespace Marova
