#pragma once
// The OpenGL declarations the demo draws with: the legacy fixed-function
// interface and the core entry points (up to OpenGL 3.0) of the extensions it
// relies on (multitexture, compressed textures, buffer objects, framebuffer
// objects), which the system's OpenGL library exports under those names.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
