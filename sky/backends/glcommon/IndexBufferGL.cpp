/*
 * Holds indices in host memory and mirrors them in a buffer object. Lock only opens the copy for
 * writing; Unlock sends all of it, however few indices changed. Both go through the array-buffer
 * binding because the element-array binding belongs to the bound vertex array object and would
 * alter it.
 */
#include "IndexBufferGL.h"

#include "VertexBufferGL.h"

namespace WelkaraGL {

IndexBufferGL* IndexBufferGL::Create(int count, const char* debugName, bool dynamic)
{
    if (count <= 0) return nullptr;
    auto* buffer = new IndexBufferGL;
    buffer->indices_.resize(static_cast<std::size_t>(count));
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glGenBuffers(1, &buffer->name_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(unsigned)), buffer->indices_.data(),
                 dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    // Name 0 means that no buffer object was made; the destructor then skips the OpenGL delete.
    if (buffer->name_ == 0) {
        delete buffer;
        return nullptr;
    }
    LabelObject(GL_BUFFER, buffer->name_, debugName);
    return buffer;
}

IndexBufferGL::~IndexBufferGL()
{
    if (name_) glDeleteBuffers(1, &name_);
}

bool IndexBufferGL::Lock()
{
    locked_ = true;
    return true;
}

unsigned* IndexBufferGL::Indices()
{
    return locked_ ? indices_.data() : nullptr;
}

void IndexBufferGL::Unlock()
{
    // An Unlock without a Lock uploads nothing.
    if (!locked_) return;
    locked_ = false;
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices_.size() * sizeof(unsigned)),
                    indices_.data());
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
}

} // namespace WelkaraGL
