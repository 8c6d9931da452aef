#pragma once
// An index buffer of 32-bit indices with a copy in memory (see VertexBufferGL).
// It is uploaded through the array-buffer binding so that no vertex array's
// element binding changes behind the host's back.
#include "GL.h"

#include <vector>

namespace WelkaraGL {

class IndexBufferGL {
public:
    static IndexBufferGL* Create(int count, const char* debugName, bool dynamic);
    ~IndexBufferGL();

    bool Lock();
    unsigned* Indices();
    void Unlock();

    GLuint Name() const { return name_; }
    int Count() const { return static_cast<int>(indices_.size()); }

private:
    IndexBufferGL() = default;

    GLuint name_ = 0;
    std::vector<unsigned> indices_;
    bool locked_ = false;
};

} // namespace WelkaraGL
