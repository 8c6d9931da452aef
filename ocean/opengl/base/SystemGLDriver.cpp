/*
 * Answers driver queries by passing each one straight to the GL library or to the loaded entry
 * points, keeping no state of its own.
 */
#include "SystemGLDriver.h"

namespace Marova {

const char* SystemGLDriver::GetString(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

bool SystemGLDriver::HasGetStringi()
{
    return GLFunctions().glGetStringi != nullptr;
}

const char* SystemGLDriver::GetStringi(GLenum name, GLuint index)
{
    // The entry point is called without a check, so HasGetStringi must have returned true first.
    return reinterpret_cast<const char*>(GLFunctions().glGetStringi(name, index));
}

void SystemGLDriver::GetIntegerv(GLenum name, GLint* value)
{
    glGetIntegerv(name, value);
}

GLenum SystemGLDriver::GetError()
{
    return glGetError();
}

const GLEntryPoints& SystemGLDriver::EntryPoints()
{
    return GLFunctions();
}

} // namespace Marova
