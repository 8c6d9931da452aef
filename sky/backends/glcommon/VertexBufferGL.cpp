#include "VertexBufferGL.h"

#include "Backend.h"

#include <cstring>

namespace WelkaraGL {

void LabelObject(GLenum kind, GLuint name, const char* label)
{
    const Capabilities& caps = Backend::Instance().Caps();
    if (label && *label && (caps.AtLeast(4, 3) || caps.HasExtension("GL_KHR_debug")))
        glObjectLabel(kind, name, -1, label);
}

VertexBufferGL* VertexBufferGL::Create(int count, const char* debugName, bool dynamic)
{
    if (count <= 0) return nullptr;
    auto* buffer = new VertexBufferGL;
    buffer->vertices_.resize(static_cast<std::size_t>(count));
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glGenBuffers(1, &buffer->name_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Welkara::Vertex)),
                 buffer->vertices_.data(), dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    if (buffer->name_ == 0) {
        delete buffer;
        return nullptr;
    }
    LabelObject(GL_BUFFER, buffer->name_, debugName);
    return buffer;
}

VertexBufferGL::~VertexBufferGL()
{
    if (name_) glDeleteBuffers(1, &name_);
}

bool VertexBufferGL::Lock()
{
    locked_ = true;
    return true;
}

Welkara::Vertex* VertexBufferGL::Vertices()
{
    return locked_ ? vertices_.data() : nullptr;
}

void VertexBufferGL::Unlock()
{
    if (!locked_) return;
    locked_ = false;
    Update(0, vertices_.data(), Count());
}

bool VertexBufferGL::InRange(int start, int count) const
{
    return start >= 0 && count >= 0 && static_cast<long long>(start) + count <= Count();
}

bool VertexBufferGL::Read(int start, Welkara::Vertex* out, int count) const
{
    if (!out || !InRange(start, count)) return false;
    std::memcpy(out, vertices_.data() + start, count * sizeof(Welkara::Vertex));
    return true;
}

bool VertexBufferGL::Update(int start, const Welkara::Vertex* in, int count)
{
    if (!in || !InRange(start, count)) return false;
    if (in != vertices_.data() + start) std::memmove(vertices_.data() + start, in, count * sizeof(Welkara::Vertex));
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start * sizeof(Welkara::Vertex)),
                    static_cast<GLsizeiptr>(count * sizeof(Welkara::Vertex)), vertices_.data() + start);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    return true;
}

} // namespace WelkaraGL
