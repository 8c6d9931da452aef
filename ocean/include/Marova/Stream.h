#pragma once
// The command stream of the ocean's OpenGL renderer. Every state change and
// draw call of the renderer goes through one, so a host may hand the ocean a
// stream of its own (to record the commands and play them back later, for
// example) wherever a drawing call takes a "context". Without one the
// environment's immediate stream issues each command at once.
//
// Each operation takes the arguments of the OpenGL function of the same name
// (GL types spelled as their fixed-size equivalents so that this header needs
// no OpenGL header). The renderer never assumes a command has run when the
// call returns, except for what the composite operations give back. The order
// of the virtual operations is part of the interface: a host stream built for
// it must line up, so never reorder them.
#include <cstddef>
#include <cstdint>

namespace Marova {

class EnvironmentGL;

class Stream {
public:
    // The OpenGL environment whose residency managers the composite
    // operations use; a host stream may pass null when it resolves them itself.
    explicit Stream(EnvironmentGL* environment) : environment_(environment) {}
    virtual ~Stream() = default;

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    EnvironmentGL* GetEnvironmentGL() const { return environment_; }

    // Free for a host stream's own use. The renderer calls only Reserved3
    // (from the wakes, ignoring the result); CheckError reports a stream whose
    // Reserved3 is false as failed.
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual bool Reserved3() = 0;
    virtual int Reserved4() = 0;

    virtual void Enable(unsigned cap) = 0;
    virtual void Disable(unsigned cap) = 0;
    virtual void BindVertexArray(unsigned array) = 0;
    virtual void BindBuffer(unsigned target, unsigned buffer) = 0;
    virtual void BufferAddressRangeNV(unsigned pname, unsigned index, std::uint64_t address, std::ptrdiff_t length) = 0;
    virtual void EnableClientState(unsigned array) = 0;
    virtual void DisableClientState(unsigned array) = 0;
    virtual void UseProgram(unsigned program) = 0;
    virtual void VertexAttribPointer(unsigned index, int size, unsigned type, unsigned char normalized, int stride,
                                     const void* pointer) = 0;
    virtual void VertexPointer(int size, unsigned type, int stride, const void* pointer) = 0;
    virtual void EnableVertexAttribArray(unsigned index) = 0;
    virtual void DisableVertexAttribArray(unsigned index) = 0;
    virtual void DrawArrays(unsigned mode, int first, int count) = 0;
    virtual void MultiDrawArrays(unsigned mode, const int* first, const int* count, int drawCount) = 0;
    virtual void DrawElements(unsigned mode, int count, unsigned type, const void* indices) = 0;
    virtual void MultiDrawElements(unsigned mode, const int* count, unsigned type, const void* const* indices,
                                   int drawCount) = 0;
    virtual void DrawArraysIndirect(unsigned mode, const void* indirect) = 0;
    virtual void MultiDrawArraysIndirect(unsigned mode, const void* indirect, int drawCount, int stride) = 0;
    virtual void DrawElementsIndirect(unsigned mode, unsigned type, const void* indirect) = 0;
    virtual void MultiDrawElementsIndirect(unsigned mode, unsigned type, const void* indirect, int drawCount,
                                           int stride) = 0;
    virtual void VertexAttribDivisor(unsigned index, unsigned divisor) = 0;
    virtual void BlendFunc(unsigned sourceFactor, unsigned destinationFactor) = 0;
    virtual void FrontFace(unsigned mode) = 0;
    virtual void DepthMask(unsigned char flag) = 0;
    virtual void ColorMask(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) = 0;
    virtual void PolygonMode(unsigned face, unsigned mode) = 0;
    virtual void ActiveTexture(unsigned texture) = 0;
    virtual void ClientActiveTexture(unsigned texture) = 0;
    virtual void BindTexture(unsigned target, unsigned texture) = 0;
    virtual void NamedBufferSubData(unsigned buffer, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data) = 0;
    virtual void BufferSubData(unsigned target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data) = 0;
    virtual void BindBufferBase(unsigned target, unsigned index, unsigned buffer) = 0;
    virtual void ProgramUniform1f(unsigned program, int location, float v0) = 0;
    virtual void ProgramUniform2f(unsigned program, int location, float v0, float v1) = 0;
    virtual void ProgramUniform3f(unsigned program, int location, float v0, float v1, float v2) = 0;
    virtual void ProgramUniform4f(unsigned program, int location, float v0, float v1, float v2, float v3) = 0;
    virtual void ProgramUniform1d(unsigned program, int location, double v0) = 0;
    virtual void ProgramUniform2d(unsigned program, int location, double v0, double v1) = 0;
    virtual void ProgramUniform3d(unsigned program, int location, double v0, double v1, double v2) = 0;
    virtual void ProgramUniform4d(unsigned program, int location, double v0, double v1, double v2, double v3) = 0;
    virtual void ProgramUniform1i(unsigned program, int location, int v0) = 0;
    virtual void Uniform1f(int location, float v0) = 0;
    virtual void Uniform2f(int location, float v0, float v1) = 0;
    virtual void Uniform3f(int location, float v0, float v1, float v2) = 0;
    virtual void Uniform4f(int location, float v0, float v1, float v2, float v3) = 0;
    virtual void Uniform1d(int location, double v0) = 0;
    virtual void Uniform2d(int location, double v0, double v1) = 0;
    virtual void Uniform3d(int location, double v0, double v1, double v2) = 0;
    virtual void Uniform4d(int location, double v0, double v1, double v2, double v3) = 0;
    virtual void Uniform1i(int location, int v0) = 0;
    virtual void ProgramUniformHandleui64ARB(unsigned program, int location, std::uint64_t value) = 0;
    virtual void UniformHandleui64ARB(int location, std::uint64_t value) = 0;
    virtual void UniformMatrix3fv(int location, int count, unsigned char transpose, const float* value) = 0;
    virtual void UniformMatrix4fv(int location, int count, unsigned char transpose, const float* value) = 0;
    virtual void ProgramUniformMatrix3fv(unsigned program, int location, int count, unsigned char transpose,
                                         const float* value) = 0;
    virtual void ProgramUniformMatrix4fv(unsigned program, int location, int count, unsigned char transpose,
                                         const float* value) = 0;
    virtual void TexEnvf(unsigned target, unsigned pname, float param) = 0;
    virtual void TexEnvi(unsigned target, unsigned pname, int param) = 0;
    virtual void TexSubImage2D(unsigned target, int level, int xOffset, int yOffset, int width, int height,
                               unsigned format, unsigned type, const void* pixels) = 0;
    virtual void GenerateMipmap(unsigned target) = 0;
    virtual void BindFramebuffer(unsigned target, unsigned framebuffer) = 0;
    virtual void Viewport(int x, int y, int width, int height) = 0;
    virtual void Clear(unsigned mask) = 0;
    virtual void PushAttrib(unsigned mask) = 0;
    virtual void PushClientAttrib(unsigned mask) = 0;
    virtual void PopAttrib() = 0;
    virtual void PopClientAttrib() = 0;

    // Composite operations: they resolve the per-context object (vertex array
    // object, resident buffer address, resident texture handle) of the
    // context current when the command is issued.

    // Binds the vertex array object the current context keeps for the buffer.
    virtual void BindVertexArrayForBuffer(unsigned buffer) = 0;
    // glBufferAddressRangeNV with the buffer's resident address + offset.
    virtual void BufferAddressRangeForBuffer(unsigned buffer, unsigned pname, unsigned index, int offset,
                                             std::int64_t length) = 0;
    // Stores the texture's resident handle through handleOut (so a caller's
    // system copy of the buffer matches), then writes it into the buffer.
    virtual void WriteTextureHandleNamed(unsigned buffer, std::int64_t offset, std::int64_t size,
                                         std::uint64_t* handleOut, unsigned texture) = 0;
    // As WriteTextureHandleNamed, into the buffer bound on target.
    virtual void WriteTextureHandle(unsigned target, std::int64_t offset, std::int64_t size,
                                    std::uint64_t* handleOut, unsigned texture) = 0;
    virtual void ProgramUniformTextureHandle(unsigned program, int location, unsigned texture) = 0;
    virtual void UniformTextureHandle(int location, unsigned texture) = 0;

private:
    EnvironmentGL* environment_;
};

} // namespace Marova
