#pragma once
// A vertex buffer of the library's 48-byte vertex: a buffer object with a
// copy in memory, so Lock hands out the copy (Unlock uploads it) and reads
// never wait for the GPU.
#include "GL.h"

#include <Welkara/Vertex.h>

#include <vector>

namespace WelkaraGL {

class VertexBufferGL {
public:
    // Null when count is not positive or no buffer object can be made.
    static VertexBufferGL* Create(int count, const char* debugName, bool dynamic);
    ~VertexBufferGL();

    bool Lock();
    // The copy while locked, else null.
    Welkara::Vertex* Vertices();
    void Unlock();
    bool Read(int start, Welkara::Vertex* out, int count) const;
    bool Update(int start, const Welkara::Vertex* in, int count);

    GLuint Name() const { return name_; }
    int Count() const { return static_cast<int>(vertices_.size()); }

private:
    VertexBufferGL() = default;
    bool InRange(int start, int count) const;

    GLuint name_ = 0;
    std::vector<Welkara::Vertex> vertices_;
    bool locked_ = false;
};

// Labels an OpenGL object for debuggers when the context offers labels.
void LabelObject(GLenum kind, GLuint name, const char* label);

} // namespace WelkaraGL
