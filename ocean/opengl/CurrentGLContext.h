#pragma once
// The OpenGL context of the calling thread, whichever window-system binding
// made it current: EGL first, then GLX.

namespace Marova {

// The current context as an opaque key; null when none is current.
void* CurrentGLContext();

// Looks an OpenGL function up through the binding of the current context
// (EGL when an EGL context is current, otherwise GLX).
void (*GetGLProcAddress(const char* name))();

} // namespace Marova
