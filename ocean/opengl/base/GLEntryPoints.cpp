/*
 * Keeps one static table of entry points and refills it from the current context, looking each
 * pointer up under its own member name.
 */
#include "GLEntryPoints.h"

#include "shared/CurrentGLContext.h"

namespace Marova {

GLEntryPoints& GLFunctions()
{
    static GLEntryPoints table;
    return table;
}

bool LoadGLEntryPoints()
{
    if (!CurrentGLContext()) return false;
    GLEntryPoints& table = GLFunctions();
#define MAROVA_LOAD_ENTRY_POINT(type, name) table.name = reinterpret_cast<type>(GetGLProcAddress(#name));
    MAROVA_GL_ENTRY_POINTS(MAROVA_LOAD_ENTRY_POINT)
#undef MAROVA_LOAD_ENTRY_POINT
    return true;
}

} // namespace Marova
