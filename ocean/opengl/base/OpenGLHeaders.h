#pragma once
// The system OpenGL headers as the renderer uses them: OpenGL 1.1 functions
// are linked directly, everything newer comes through GLEntryPoints.
#include <GL/gl.h>
#include <GL/glext.h>
