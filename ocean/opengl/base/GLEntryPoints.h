#pragma once
// The process-wide table of OpenGL entry points beyond OpenGL 1.1. Any
// pointer may be null; callers test the ones they need. Every load refills
// the whole table from the context current at the time.
#include "GLEntryPointList.h"
#include "OpenGLHeaders.h"

namespace Marova {

struct GLEntryPoints {
#define MAROVA_DECLARE_ENTRY_POINT(type, name) type name = nullptr;
    MAROVA_GL_ENTRY_POINTS(MAROVA_DECLARE_ENTRY_POINT)
#undef MAROVA_DECLARE_ENTRY_POINT
};

// The table the renderer calls through.
GLEntryPoints& GLFunctions();

// Fills the table from the current context: false (table untouched) when no
// context is current. A name the driver lacks is stored as it comes back,
// null or not; loaders may return a stub for any name, so capabilities are
// decided by the extension strings, not by these pointers alone.
bool LoadGLEntryPoints();

} // namespace Marova
