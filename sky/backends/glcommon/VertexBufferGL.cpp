/*
 * Checks ranges for reads and updates, then leaves the transfer to the base class.
 */
#include "VertexBufferGL.h"

namespace WelkaraGL {

bool VertexBufferGL::InRange(int start, int count) const
{
    // Widened before adding, so a start near the int limit cannot wrap round and pass.
    return start >= 0 && count >= 0 && static_cast<long long>(start) + count <= Count();
}

bool VertexBufferGL::Read(int start, Welkara::Vertex* out, int count) const
{
    if (!out || !InRange(start, count)) return false;
    ReadElements(start, out, count);
    return true;
}

bool VertexBufferGL::Update(int start, const Welkara::Vertex* in, int count)
{
    if (!in || !InRange(start, count)) return false;
    WriteElements(start, in, count);
    return true;
}

} // namespace WelkaraGL
