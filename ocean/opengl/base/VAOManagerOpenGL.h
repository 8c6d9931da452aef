#pragma once
// The vertex array object each context keeps for a vertex buffer, made on
// first use in that context.
#include "PerContextObjectsOpenGL.h"

namespace Marova {

class VAOManagerOpenGL {
public:
    VAOManagerOpenGL() = default;
    // Deletes the vertex array objects of the current context; those of other
    // contexts cannot be named from here and are left to their contexts.
    virtual ~VAOManagerOpenGL();

    // The vertex array object of (current context, buffer).
    unsigned GetVAO(unsigned buffer);
    // Forgets the buffer in every context; deletes the current context's
    // vertex array object for it.
    void ReleaseBuffer(unsigned buffer);

    std::size_t CountForCurrentContext() const;

private:
    PerContextObjects<unsigned> objects_;
};

} // namespace Marova
