#pragma once
// A buffer object with a copy of its elements in memory: Lock hands out the
// copy and Unlock uploads it, so reads never wait for the GPU. It is made and
// uploaded through the array-buffer binding, which it puts back, so no vertex
// array's element binding changes behind the host's back. Derived is the
// buffer kind, made only through Create.
#include "GL.h"
#include "ObjectLabel.h"

#include <cstddef>
#include <vector>

namespace WelkaraGL {

template <class Derived, class Element>
class MirroredBufferGL {
public:
    // Null when count is not positive or no buffer object can be made.
    static Derived* Create(int count, const char* debugName, bool dynamic)
    {
        if (count <= 0) return nullptr;
        auto* buffer = new Derived;
        buffer->elements_.resize(static_cast<std::size_t>(count));
        GLint previous = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
        glGenBuffers(1, &buffer->name_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer->name_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Element)), buffer->elements_.data(),
                     dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
        if (buffer->name_ == 0) {
            delete buffer;
            return nullptr;
        }
        LabelObject(GL_BUFFER, buffer->name_, debugName);
        return buffer;
    }

    MirroredBufferGL(const MirroredBufferGL&) = delete;
    MirroredBufferGL& operator=(const MirroredBufferGL&) = delete;
    ~MirroredBufferGL()
    {
        if (name_) glDeleteBuffers(1, &name_);
    }

    bool Lock()
    {
        locked_ = true;
        return true;
    }
    void Unlock()
    {
        if (!locked_) return;
        locked_ = false;
        Upload(0, Count());
    }

    GLuint Name() const { return name_; }
    int Count() const { return static_cast<int>(elements_.size()); }

protected:
    MirroredBufferGL() = default;

    // The copy while locked, else null.
    Element* Locked() { return locked_ ? elements_.data() : nullptr; }
    // Sends count elements of the copy from start to the buffer object.
    void Upload(int start, int count)
    {
        GLint previous = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
        glBindBuffer(GL_ARRAY_BUFFER, name_);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start * sizeof(Element)),
                        static_cast<GLsizeiptr>(count * sizeof(Element)), elements_.data() + start);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    }

    std::vector<Element> elements_;

private:
    GLuint name_ = 0;
    bool locked_ = false;
};

} // namespace WelkaraGL
