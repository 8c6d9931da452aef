#pragma once
// The OpenGL context of the calling thread, whichever window-system binding
// made it current: EGL first, then GLX. Also built into the FFT plug-in
// modules, which draw on the host's context.

namespace Marova {

// The current context as an opaque key; null when none is current.
void* CurrentGLContext();

// Looks an OpenGL function up through the binding of the current context;
// null without a current context.
void (*GetGLProcAddress(const char* name))();

// The binding that made the current context current and its display
// (EGLDisplay or X Display*), for interfaces that share objects with the
// context; NONE, and display null, without a current context.
enum class GLBinding { NONE, EGL, GLX };
GLBinding CurrentGLBinding(void** display);

} // namespace Marova
