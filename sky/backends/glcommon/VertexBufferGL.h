#pragma once
// A vertex buffer of the library's 48-byte vertex (MirroredBufferGL).
#include "MirroredBufferGL.h"

#include <Welkara/Extension/Vertex.h>

namespace WelkaraGL {

class VertexBufferGL : public MirroredBufferGL<VertexBufferGL, Welkara::Vertex> {
public:
    // The vertices while locked, else null.
    Welkara::Vertex* Vertices() { return Locked(); }
    bool Read(int start, Welkara::Vertex* out, int count) const;
    // To the buffer object, or while locked into the vertices handed out
    // (Unlock sends them then).
    bool Update(int start, const Welkara::Vertex* in, int count);

private:
    friend class MirroredBufferGL<VertexBufferGL, Welkara::Vertex>;
    VertexBufferGL() = default;
    bool InRange(int start, int count) const;
};

} // namespace WelkaraGL
