/*
 * Declares a Stream whose overrides cover buffer, vertex array, program, uniform, texture,
 * framebuffer and draw operations. It adds no fields of its own, so state that outlives a call is
 * held by the Stream base or by the OpenGL context. Callers therefore have to respect OpenGL's own
 * order: bind a buffer, program or texture first, then issue the calls that act on the current
 * binding. A few operations take an object name and stand for a longer sequence, such as finding a
 * buffer's vertex array or writing a texture's handle into a buffer.
 */
#pragma once
// The stream the ocean uses when the host passes none: every operation is
// issued at once on the calling thread's current OpenGL context (OpenGL 1.1
// functions directly, newer ones through the entry-point table; one the
// driver lacks is skipped).
#include <Marova/Stream.h>

namespace Marova {

class OpenGLImmediateStream : public Stream {
public:
    // The environment goes straight to the base class. The explicit keyword stops a bare
    // environment pointer from turning into a stream by accident.
    explicit OpenGLImmediateStream(EnvironmentGL* environment) : Stream(environment) {}

    void Reserved1() override;
    void Reserved2() override;
    bool Reserved3() override;
    int Reserved4() override;
    void Enable(unsigned cap) override;
    void Disable(unsigned cap) override;
    void BindVertexArray(unsigned array) override;
    void BindBuffer(unsigned target, unsigned buffer) override;
    // Takes a GPU address the caller has already obtained. BufferAddressRangeForBuffer is the form
    // that starts from a buffer name.
    void BufferAddressRangeNV(unsigned pname, unsigned index, std::uint64_t address, std::ptrdiff_t length) override;
    void EnableClientState(unsigned array) override;
    void DisableClientState(unsigned array) override;
    void UseProgram(unsigned program) override;
    // With a buffer bound to GL_ARRAY_BUFFER, pointer is a byte offset into that buffer, not a
    // memory address. The buffer has to be bound before this call, because OpenGL captures the
    // binding here and not at draw time.
    void VertexAttribPointer(unsigned index, int size, unsigned type, unsigned char normalized, int stride, const void* pointer) override;
    void VertexPointer(int size, unsigned type, int stride, const void* pointer) override;
    void EnableVertexAttribArray(unsigned index) override;
    void DisableVertexAttribArray(unsigned index) override;
    void DrawArrays(unsigned mode, int first, int count) override;
    void MultiDrawArrays(unsigned mode, const int* first, const int* count, int drawCount) override;
    // With an index buffer bound, indices is likewise a byte offset into it.
    void DrawElements(unsigned mode, int count, unsigned type, const void* indices) override;
    void MultiDrawElements(unsigned mode, const int* count, unsigned type, const void* const* indices, int drawCount) override;
    void DrawArraysIndirect(unsigned mode, const void* indirect) override;
    void MultiDrawArraysIndirect(unsigned mode, const void* indirect, int drawCount, int stride) override;
    void DrawElementsIndirect(unsigned mode, unsigned type, const void* indirect) override;
    void MultiDrawElementsIndirect(unsigned mode, unsigned type, const void* indirect, int drawCount, int stride) override;
    void VertexAttribDivisor(unsigned index, unsigned divisor) override;
    void BlendFunc(unsigned sourceFactor, unsigned destinationFactor) override;
    void FrontFace(unsigned mode) override;
    void DepthMask(unsigned char flag) override;
    void ColorMask(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) override;
    void PolygonMode(unsigned face, unsigned mode) override;
    void ActiveTexture(unsigned texture) override;
    void ClientActiveTexture(unsigned texture) override;
    void BindTexture(unsigned target, unsigned texture) override;
    // Names its buffer and leaves the binding points alone, whereas BufferSubData writes to
    // whatever is bound to target.
    void NamedBufferSubData(unsigned buffer, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data) override;
    void BufferSubData(unsigned target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data) override;
    void BindBufferBase(unsigned target, unsigned index, unsigned buffer) override;
    // The ProgramUniform calls name their program, so they work whichever program is in use.
    void ProgramUniform1f(unsigned program, int location, float v0) override;
    void ProgramUniform2f(unsigned program, int location, float v0, float v1) override;
    void ProgramUniform3f(unsigned program, int location, float v0, float v1, float v2) override;
    void ProgramUniform4f(unsigned program, int location, float v0, float v1, float v2, float v3) override;
    void ProgramUniform1d(unsigned program, int location, double v0) override;
    void ProgramUniform2d(unsigned program, int location, double v0, double v1) override;
    void ProgramUniform3d(unsigned program, int location, double v0, double v1, double v2) override;
    void ProgramUniform4d(unsigned program, int location, double v0, double v1, double v2, double v3) override;
    void ProgramUniform1i(unsigned program, int location, int v0) override;
    // The Uniform calls act on the program in use, so UseProgram must come first.
    void Uniform1f(int location, float v0) override;
    void Uniform2f(int location, float v0, float v1) override;
    void Uniform3f(int location, float v0, float v1, float v2) override;
    void Uniform4f(int location, float v0, float v1, float v2, float v3) override;
    void Uniform1d(int location, double v0) override;
    void Uniform2d(int location, double v0, double v1) override;
    void Uniform3d(int location, double v0, double v1, double v2) override;
    void Uniform4d(int location, double v0, double v1, double v2, double v3) override;
    void Uniform1i(int location, int v0) override;
    void ProgramUniformHandleui64ARB(unsigned program, int location, std::uint64_t value) override;
    void UniformHandleui64ARB(int location, std::uint64_t value) override;
    // Here count is the number of matrices, not of floats: one 3x3 matrix is count 1 and nine
    // floats.
    void UniformMatrix3fv(int location, int count, unsigned char transpose, const float* value) override;
    void UniformMatrix4fv(int location, int count, unsigned char transpose, const float* value) override;
    void ProgramUniformMatrix3fv(unsigned program, int location, int count, unsigned char transpose, const float* value) override;
    void ProgramUniformMatrix4fv(unsigned program, int location, int count, unsigned char transpose, const float* value) override;
    void TexEnvf(unsigned target, unsigned pname, float param) override;
    void TexEnvi(unsigned target, unsigned pname, int param) override;
    void TexSubImage2D(unsigned target, int level, int xOffset, int yOffset, int width, int height, unsigned format, unsigned type, const void* pixels) override;
    void GenerateMipmap(unsigned target) override;
    void BindFramebuffer(unsigned target, unsigned framebuffer) override;
    void Viewport(int x, int y, int width, int height) override;
    void Clear(unsigned mask) override;
    // Pushes and pops must balance. The server and client attribute stacks are separate, so
    // PopAttrib does not undo PushClientAttrib.
    void PushAttrib(unsigned mask) override;
    void PushClientAttrib(unsigned mask) override;
    void PopAttrib() override;
    void PopClientAttrib() override;
    // The argument is a vertex buffer name, not a vertex array name as in BindVertexArray.
    void BindVertexArrayForBuffer(unsigned buffer) override;
    void BufferAddressRangeForBuffer(unsigned buffer, unsigned pname, unsigned index, int offset, std::int64_t length) override;
    // Takes the texture's name together with the destination range and a place for the handle. The
    // buffer is named here; WriteTextureHandle uses the one bound to target.
    void WriteTextureHandleNamed(unsigned buffer, std::int64_t offset, std::int64_t size, std::uint64_t* handleOut, unsigned texture) override;
    void WriteTextureHandle(unsigned target, std::int64_t offset, std::int64_t size, std::uint64_t* handleOut, unsigned texture) override;
    // Takes a texture name, where ProgramUniformHandleui64ARB takes a handle that is already
    // known.
    void ProgramUniformTextureHandle(unsigned program, int location, unsigned texture) override;
    void UniformTextureHandle(int location, unsigned texture) override;
};

} // namespace Marova
