#include "VertexBufferGL.h"

#include <cstring>

namespace WelkaraGL {

bool VertexBufferGL::InRange(int start, int count) const
{
    return start >= 0 && count >= 0 && static_cast<long long>(start) + count <= Count();
}

bool VertexBufferGL::Read(int start, Welkara::Vertex* out, int count) const
{
    if (!out || !InRange(start, count)) return false;
    std::memcpy(out, elements_.data() + start, count * sizeof(Welkara::Vertex));
    return true;
}

bool VertexBufferGL::Update(int start, const Welkara::Vertex* in, int count)
{
    if (!in || !InRange(start, count)) return false;
    if (in != elements_.data() + start) std::memmove(elements_.data() + start, in, count * sizeof(Welkara::Vertex));
    // While locked the copy alone changes: Unlock sends it whole.
    if (!Locked()) Upload(start, count);
    return true;
}

} // namespace WelkaraGL
