/*
 * Keeps one address per context and buffer, running the lambda only when the current context has
 * no entry for that buffer.
 */
#include "BufferAddressManagerOpenGL.h"

#include "shared/CurrentGLContext.h"
#include "GLEntryPoints.h"

namespace Marova {

std::uint64_t BufferAddressManagerGL::GetAddress(unsigned buffer)
{
    void* context = CurrentGLContext();
    return objects_.Find(context, buffer, [buffer] {
        const GLEntryPoints& gl = GLFunctions();
        GLuint64EXT address = 0;
        // Without both entry points the address stays 0, and that 0 is what gets recorded.
        if (gl.glMakeNamedBufferResidentNV && gl.glGetNamedBufferParameterui64vNV) {
            gl.glMakeNamedBufferResidentNV(buffer, GL_READ_ONLY);
            gl.glGetNamedBufferParameterui64vNV(buffer, GL_BUFFER_GPU_ADDRESS_NV, &address);
        }
        return static_cast<std::uint64_t>(address);
    });
}

void BufferAddressManagerGL::Release(unsigned buffer)
{
    objects_.Release(buffer, [](void*, std::uint64_t) {});
}

} // namespace Marova
