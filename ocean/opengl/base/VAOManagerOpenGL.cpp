#include "VAOManagerOpenGL.h"

#include "shared/CurrentGLContext.h"
#include "GLEntryPoints.h"

namespace Marova {

namespace {

// Vertex array names belong to one context: deleting another context's name
// here would delete an unrelated object of the current one.
auto DeleteIfCurrent(void* current)
{
    return [current](void* context, unsigned vao) {
        if (context == current && vao && GLFunctions().glDeleteVertexArrays)
            GLFunctions().glDeleteVertexArrays(1, &vao);
    };
}

} // namespace

VAOManagerOpenGL::~VAOManagerOpenGL()
{
    objects_.Clear(DeleteIfCurrent(CurrentGLContext()));
}

unsigned VAOManagerOpenGL::GetVAO(unsigned buffer)
{
    void* context = CurrentGLContext();
    return objects_.Find(context, buffer, [] {
        GLuint vao = 0;
        if (GLFunctions().glGenVertexArrays) GLFunctions().glGenVertexArrays(1, &vao);
        return vao;
    });
}

void VAOManagerOpenGL::ReleaseBuffer(unsigned buffer)
{
    objects_.Release(buffer, DeleteIfCurrent(CurrentGLContext()));
}

std::size_t VAOManagerOpenGL::CountForCurrentContext() const
{
    return objects_.CountFor(CurrentGLContext());
}

} // namespace Marova
