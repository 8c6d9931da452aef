/*
 * Makes a texture's bindless handle resident in the current context and records it there for later
 * calls.
 */
#include "TextureResidencyManagerOpenGL.h"

#include "shared/CurrentGLContext.h"
#include "GLEntryPoints.h"

namespace Marova {

std::uint64_t TextureResidencyManagerGL::GetHandle(unsigned texture)
{
    void* context = CurrentGLContext();
    return objects_.Find(context, texture, [texture] {
        const GLEntryPoints& gl = GLFunctions();
        if (!gl.glGetTextureHandleARB || !gl.glMakeTextureHandleResidentARB) return std::uint64_t(0);
        // GL returns the same handle each time for one texture, so the call below yields the
        // handle made resident here.
        gl.glMakeTextureHandleResidentARB(gl.glGetTextureHandleARB(texture));
        return static_cast<std::uint64_t>(gl.glGetTextureHandleARB(texture));
    });
}

void TextureResidencyManagerGL::Release(unsigned texture)
{
    objects_.Release(texture, [](void*, std::uint64_t) {});
}

} // namespace Marova
