#pragma once
// A vertex buffer of the library's 48-byte vertex, with a copy in memory
// (MirroredBufferGL).
#include "MirroredBufferGL.h"

#include <Welkara/Vertex.h>

namespace WelkaraGL {

class VertexBufferGL : public MirroredBufferGL<VertexBufferGL, Welkara::Vertex> {
public:
    // The copy while locked, else null.
    Welkara::Vertex* Vertices() { return Locked(); }
    bool Read(int start, Welkara::Vertex* out, int count) const;
    // Into the copy, and to the buffer object unless locked (Unlock sends
    // the copy then).
    bool Update(int start, const Welkara::Vertex* in, int count);

private:
    friend class MirroredBufferGL<VertexBufferGL, Welkara::Vertex>;
    VertexBufferGL() = default;
    bool InRange(int start, int count) const;
};

} // namespace WelkaraGL
