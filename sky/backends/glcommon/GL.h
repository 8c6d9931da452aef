#pragma once
// OpenGL entry points come from libOpenGL (GLVND), which dispatches to the
// vendor of whatever context is current, EGL or GLX alike. Capabilities are
// decided from the version and extension strings, never from the presence of
// an entry point.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
