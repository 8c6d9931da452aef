#pragma once
// Binds a buffer object to the array-buffer target for a scope and puts back
// the buffer bound there before. Buffer objects are reached through this
// target, never the element-array one, since that binding belongs to the bound
// vertex array and must not change behind the host's back.
#include "GL.h"

namespace WelkaraGL {

class ArrayBufferBinding {
public:
    explicit ArrayBufferBinding(GLuint name)
    {
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous_);
        glBindBuffer(GL_ARRAY_BUFFER, name);
    }
    ~ArrayBufferBinding() { glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous_)); }

    ArrayBufferBinding(const ArrayBufferBinding&) = delete;
    ArrayBufferBinding& operator=(const ArrayBufferBinding&) = delete;

private:
    GLint previous_ = 0;
};

} // namespace WelkaraGL
