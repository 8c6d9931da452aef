/*
 * Keeps a buffer object in step with a copy in host memory. Map hands out a pointer into the copy,
 * and what is written there reaches OpenGL only when Unmap stores the same range. Upload writes
 * the copy and stores it in one call, growing the buffer if needed. Resize may move the copy, so
 * mapped pointers do not survive it.
 */
#include "GPUBufferGL.h"

#include "Backend.h"
#include "ObjectLabel.h"

#include <cstring>

namespace WelkaraGL {

GPUBufferGL::GPUBufferGL(const char* name, int kind, unsigned bytes, bool dynamic, bool storage)
    : target_(kind == 0 && storage && Backend::Instance().HasSSBOs() ? GL_SHADER_STORAGE_BUFFER : GL_UNIFORM_BUFFER),
      usage_(dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW),
      copy_(bytes)
{
    glGenBuffers(1, &name_);
    Resize(bytes, nullptr);
    LabelObject(GL_BUFFER, name_, name);
}

GPUBufferGL::~GPUBufferGL()
{
    if (name_) glDeleteBuffers(1, &name_);
}

void* GPUBufferGL::Map(unsigned offset, unsigned bytes, void*)
{
    // The sum is made in 64 bits: in 32, offset 4294967295 plus 2 bytes would wrap to 1 and pass
    // the test.
    if (static_cast<unsigned long long>(offset) + bytes > copy_.size()) return nullptr;
    return copy_.data() + offset;
}

void GPUBufferGL::Unmap(unsigned offset, unsigned bytes, void*)
{
    if (static_cast<unsigned long long>(offset) + bytes <= copy_.size()) Store(offset, bytes);
}

void GPUBufferGL::Bind(int bindingIndex, void*)
{
    if (bindingIndex >= 0) glBindBufferBase(target_, static_cast<GLuint>(bindingIndex), name_);
}

void GPUBufferGL::Unbind(int bindingIndex, void*)
{
    if (bindingIndex >= 0) glBindBufferBase(target_, static_cast<GLuint>(bindingIndex), 0);
}

void GPUBufferGL::PrepareResize(void*) {}

void GPUBufferGL::Resize(unsigned bytes, void*)
{
    copy_.resize(bytes);
    GLint previous = 0;
    // Filling goes through the array-buffer binding, put back afterwards, so vertex setup by the
    // caller is undisturbed.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), bytes ? copy_.data() : nullptr, usage_);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
}

void GPUBufferGL::Upload(unsigned offset, unsigned bytes, const void* data, void*)
{
    if (!data) return;
    // With 120 bytes held, 50 bytes at offset 100 grow the buffer to 150.
    if (static_cast<unsigned long long>(offset) + bytes > copy_.size()) Resize(offset + bytes, nullptr);
    std::memcpy(copy_.data() + offset, data, bytes);
    Store(offset, bytes);
}

unsigned GPUBufferGL::GetSize()
{
    return static_cast<unsigned>(copy_.size());
}

void GPUBufferGL::Store(unsigned offset, unsigned bytes)
{
    if (!bytes) return;
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, copy_.data() + offset);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
}

} // namespace WelkaraGL
