/*
 * Lends out vertex arrays by first fit: an acquired array leaves the pool and belongs to the
 * borrower until Release, so the destructor deletes just those returned.
 */
#include "VertexArrayPool.h"

namespace Welkara {

VertexArrayPool::~VertexArrayPool()
{
    for (const VertexArray& array : arrays_) delete[] array.vertices;
}

VertexArray VertexArrayPool::Acquire(unsigned count)
{
    for (auto it = arrays_.begin(); it != arrays_.end(); ++it) {
        if (it->capacity >= count) {
            // Copied first, because erasing invalidates the iterator.
            const VertexArray found = *it;
            arrays_.erase(it);
            return found;
        }
    }
    VertexArray made;
    made.vertices = new Vertex[count];
    made.capacity = count;
    return made;
}

void VertexArrayPool::Release(const VertexArray& array)
{
    arrays_.push_back(array);
}

} // namespace Welkara
