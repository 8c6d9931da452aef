/*
 * Asks EGL before GLX in all three functions, so the context key, the looked-up entry points and
 * the reported display belong to the same binding as long as the thread's current context does not
 * change between the calls.
 */
#include "CurrentGLContext.h"

#include <EGL/egl.h>
#include <GL/glx.h>

namespace Marova {

void* CurrentGLContext()
{
    if (EGLContext context = eglGetCurrentContext(); context != EGL_NO_CONTEXT) return context;
    return glXGetCurrentContext();
}

void (*GetGLProcAddress(const char* name))()
{
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) return eglGetProcAddress(name);
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

GLBinding CurrentGLBinding(void** display)
{
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        *display = eglGetCurrentDisplay();
        return GLBinding::EGL;
    }
    if (glXGetCurrentContext()) {
        *display = glXGetCurrentDisplay();
        return GLBinding::GLX;
    }
    *display = nullptr;
    return GLBinding::NONE;
}

} // namespace Marova
