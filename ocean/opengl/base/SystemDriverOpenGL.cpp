/*
 * Forwards driver queries to OpenGL, calling the basic functions directly and glGetStringi through
 * the entry-point table.
 */
#include "SystemDriverOpenGL.h"

namespace Marova {

const char* SystemDriverGL::GetString(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

bool SystemDriverGL::HasGetStringi()
{
    return GLFunctions().glGetStringi != nullptr;
}

// Calls the table's pointer unchecked, so HasGetStringi() must have returned true first.
const char* SystemDriverGL::GetStringi(GLenum name, GLuint index)
{
    return reinterpret_cast<const char*>(GLFunctions().glGetStringi(name, index));
}

void SystemDriverGL::GetIntegerv(GLenum name, GLint* value)
{
    glGetIntegerv(name, value);
}

GLenum SystemDriverGL::GetError()
{
    return glGetError();
}

const GLEntryPoints& SystemDriverGL::EntryPoints()
{
    return GLFunctions();
}

} // namespace Marova
